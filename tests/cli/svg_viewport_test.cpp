// SVG documents measured in other units than pixels: the root viewBox fitted into the root's
// width and height, and what a whole document's path comes out as in image pixels.
#include <fstream>
#include <functional>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "cli_error.h"
#include "cli_test_support.h"
#include "paths/path_argument.h"
#include "paths/svg_viewport.h"

namespace smeartrace::cli {
namespace {

// CSS fixes 96 px to the inch and an inch is 25.4 mm, so a millimetre is about 3.7795 px. The
// millimetre cases scale user units by this.
constexpr double kPxPerMm = 96.0 / 25.4;

// One root <svg>: its width, height, viewBox and preserveAspectRatio attributes as written,
// nullptr where an attribute is absent, and the map RootViewportMap should return.
struct ViewportCase {
  const char* name;
  const char* width;
  const char* height;
  const char* view_box;
  const char* aspect;
  ViewportMap expected;
};
// Lets gtest print a failing parameter by its case name rather than as raw bytes.
void PrintTo(const ViewportCase& c, std::ostream* os) { *os << c.name; }

// Some cases traced. 640px over a viewBox 64 wide scales by 10. In MeetCentres a 100×100 viewBox
// meets a 200×100 viewport at the smaller ratio 1 and is centred with (200 − 100) / 2 = 50 to
// spare. Slice takes the larger ratio 2, so 200 of height overhangs 100 and centring shifts y by
// −50. OnlyWidth puts 20 mm over 10 units. NoSize moves the viewBox origin (10, 20) to the image's
// corner.
const ViewportCase kViewportCases[] = {
    // Without a viewBox user units are pixels, whatever the size says.
    {"NoViewBoxKeepsUserUnits", "210mm", "297mm", nullptr, nullptr, {1, 1, 0, 0}},
    {"Millimetres", "210mm", "297mm", "0 0 210 297", nullptr, {kPxPerMm, kPxPerMm, 0, 0}},
    {"CommaSeparatedViewBox", "210mm", "297mm", "0,0,210,297", nullptr, {kPxPerMm, kPxPerMm, 0, 0}},
    {"Centimetres", "10cm", "5cm", "0 0 10 5", nullptr, {96 / 2.54, 96 / 2.54, 0, 0}},
    {"Inches", "2in", "1in", "0 0 2 1", nullptr, {96, 96, 0, 0}},
    {"Points", "72pt", "36pt", "0 0 72 36", nullptr, {96.0 / 72, 96.0 / 72, 0, 0}},
    {"Picas", "6pc", "3pc", "0 0 6 3", nullptr, {16, 16, 0, 0}},
    {"PixelsAndPlainNumbers", "640px", "480", "0 0 64 48", nullptr, {10, 10, 0, 0}},
    {"ViewBoxOrigin", "100", "100", "-50 -50 100 100", nullptr, {1, 1, 50, 50}},
    // A viewBox of another shape than the viewport: centred by default, else as asked.
    {"MeetCentres", "200", "100", "0 0 100 100", nullptr, {1, 1, 50, 0}},
    {"MeetAtTheStart", "200", "100", "0 0 100 100", "xMinYMin meet", {1, 1, 0, 0}},
    {"MeetAtTheEnd", "200", "100", "0 0 100 100", "xMaxYMax", {1, 1, 100, 0}},
    {"Slice", "200", "100", "0 0 100 100", "xMidYMid slice", {2, 2, 0, -50}},
    {"Stretch", "200", "100", "0 0 100 100", "none", {2, 1, 0, 0}},
    // Missing sizes come from the viewBox, keeping its shape.
    {"OnlyWidth", "20mm", nullptr, "0 0 10 5", nullptr, {2 * kPxPerMm, 2 * kPxPerMm, 0, 0}},
    {"OnlyHeight", nullptr, "10", "0 0 10 5", nullptr, {2, 2, 0, 0}},
    {"NoSize", nullptr, nullptr, "10 20 30 40", nullptr, {1, 1, -10, -20}},
    {"PercentSizes", "100%", "100%", "0 0 50 50", nullptr, {1, 1, 0, 0}},
};

class SvgViewport : public ::testing::TestWithParam<ViewportCase> {};

// Scales are checked to 1e-12 and translations, up to 100 px here, to 1e-9.
TEST_P(SvgViewport, MapsUserUnitsToPixels) {
  const ViewportCase& c = GetParam();
  const ViewportMap map = RootViewportMap(c.width, c.height, c.view_box, c.aspect);
  EXPECT_NEAR(map.scale_x, c.expected.scale_x, 1e-12);
  EXPECT_NEAR(map.scale_y, c.expected.scale_y, 1e-12);
  EXPECT_NEAR(map.translate_x, c.expected.translate_x, 1e-9);
  EXPECT_NEAR(map.translate_y, c.expected.translate_y, 1e-9);
}

// Names each instance after its case, e.g. Cases/SvgViewport.MapsUserUnitsToPixels/Slice. The
// names must stay alphanumeric for gtest to accept them.
INSTANTIATE_TEST_SUITE_P(Cases, SvgViewport, ::testing::ValuesIn(kViewportCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Each expected message is only part of the full one and is found as a substring. All of these
// must exit with kExitFailure.
TEST(SvgViewport, Errors) {
  const struct {
    const char* name;
    const char* width;
    const char* height;
    const char* view_box;
    const char* aspect;
    std::string message;
  } cases[] = {
      {"ThreeNumberViewBox", "10", "10", "0 0 10", nullptr, "bad viewBox \"0 0 10\" on the root <svg>: use four numbers"},
      {"FlatViewBox", "10", "10", "0 0 0 10", nullptr, "bad viewBox \"0 0 0 10\" on the root <svg>: its width and height"},
      {"NegativeWidth", "-5mm", "10", "0 0 10 10", nullptr, "bad width \"-5mm\" on the root <svg>: it must be above zero"},
      {"ZeroHeight", "10", "0", nullptr, nullptr, "bad height \"0\" on the root <svg>: it must be above zero"},
      {"UnknownUnit", "10furlongs", "10", "0 0 10 10", nullptr, "bad width \"10furlongs\" on the root <svg>: use a number"},
      {"BadAspect", "10", "10", "0 0 10 10", "sideways", "bad preserveAspectRatio \"sideways\" on the root <svg>"},
      // Sizes that overflow to infinity would make every vertex infinite or NaN.
      {"HugeWidth", "1e308mm", "10", "0 0 10 10", nullptr, "bad width \"1e308mm\" on the root <svg>: it is too large"},
      {"ScaleOverflows", "1e300", "1e300", "0 0 1e-300 1e-300", nullptr, "scales beyond the numbers usable"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      RootViewportMap(c.width, c.height, c.view_box, c.aspect);
      // A case that throws nothing is recorded as failed, and the loop goes on to the next.
      ADD_FAILURE() << "no error";
    } catch (const CliError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
      EXPECT_EQ(e.exit_status(), kExitFailure);
    }
  }
}

// A document drawn in millimetres, as drawing programs save it, lands on the image where a
// browser showing it at 100% would draw it; before, its path came out 3.78 times too small.
TEST(SvgViewport, AMillimetreDocumentsPathIsInPixels) {
  testing::ScratchDir dir;
  const std::string file = dir / "mask.svg";
  std::ofstream(file) << R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="100mm" height="50mm" viewBox="0 0 100 50">)svg"
                         R"svg(<g transform="translate(5 0)"><path id="swoosh" d="M 5 10 C 20 0 60 50 85 40"/></g></svg>)svg";
  // Traced: translate(5 0) moves the start (5, 10) to (10, 10), the controls (20, 0) and (60, 50)
  // to (25, 0) and (65, 50), and the end (85, 40) to (90, 40) user units. The 100 mm viewBox of
  // 100 units makes each unit kPxPerMm pixels. The controls come out as absolute positions in
  // tan_out and tan_in.
  const PathSource path = LoadPath(file, std::nullopt);
  ASSERT_EQ(path.vertices.size(), 2u);
  const PF_PathVertex& a = path.vertices[0];
  const PF_PathVertex& b = path.vertices[1];
  EXPECT_NEAR(a.x, 10 * kPxPerMm, 1e-9);
  EXPECT_NEAR(a.y, 10 * kPxPerMm, 1e-9);
  EXPECT_NEAR(a.tan_out_x, 25 * kPxPerMm, 1e-9);
  EXPECT_NEAR(a.tan_out_y, 0, 1e-9);
  EXPECT_NEAR(b.tan_in_x, 65 * kPxPerMm, 1e-9);
  EXPECT_NEAR(b.tan_in_y, 50 * kPxPerMm, 1e-9);
  EXPECT_NEAR(b.x, 90 * kPxPerMm, 1e-9);
  EXPECT_NEAR(b.y, 40 * kPxPerMm, 1e-9);
  EXPECT_EQ(path.description, file + ", id \"swoosh\"");
}

TEST(SvgViewport, AMalformedRootIsNamedWithItsFile) {
  testing::ScratchDir dir;
  const std::string file = dir / "mask.svg";
  // The root has no xmlns, yet the error is still about its three-number viewBox, prefixed with
  // the file's path.
  std::ofstream(file) << R"(<svg viewBox="0 0 1"><path d="M 0 0 L 1 1"/></svg>)";
  try {
    LoadPath(file, std::nullopt);
    ADD_FAILURE() << "no error";
  } catch (const CliError& e) {
    EXPECT_EQ(std::string(e.what()), file + ": bad viewBox \"0 0 1\" on the root <svg>: use four numbers: x y width height");
  }
}

}  // namespace
}  // namespace smeartrace::cli
