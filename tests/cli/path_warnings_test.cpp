// The warnings for a path that leaves the picture unchanged, lies wholly off it, is written in
// coordinates normalised to 0 to 1, or has so many samples the render is slow: given exactly when
// they hold, never for a path that touches the image however briefly.
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "path_cost.h"
#include "paths/path_warnings.h"
#include "svg_path_data.h"

namespace smeartrace::cli {
namespace {

enum class Expect { kNothing, kZeroLength, kOutside, kNormalised, kZeroLengthAndNormalised };

struct WarningCase {
  const char* name;
  std::vector<PF_PathVertex> path;
  Expect expect;
};
void PrintTo(const WarningCase& c, std::ostream* os) { *os << c.name; }

std::vector<PF_PathVertex> Path(const char* data) { return path_data::ParseSvgPathData(data); }

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Every case is drawn over a 10 x 10 image: pixels 0 to 9, covering the points from -0.5 to 9.5.
const WarningCase kCases[] = {
    {"Inside", Path("M 1 1 L 8 8"), Expect::kNothing},
    {"CrossesBetweenFarApartSamples", Path("M -100000 5 L 100000 5"), Expect::kNothing},
    {"EndsOutsideButBulgesIn", Path("M -10 5 C 15 -5 15 15 -10 5"), Expect::kNothing},
    {"JustInsideTheLastRow", Path("M 0 9.4 L 9 9.4"), Expect::kNothing},
    {"OnTheHalfPixelBorder", Path("M -0.5 -3 L -0.5 -0.5"), Expect::kNothing},
    {"ToTheRight", Path("M 20 0 L 30 9"), Expect::kOutside},
    {"Above", Path("M 0 -3 C 3 -9 6 -9 9 -3"), Expect::kOutside},
    {"JustBelowTheLastRow", Path("M 0 9.6 L 9 9.6"), Expect::kOutside},
    // The control points' hull covers a corner of the image; the curve itself stays off it.
    {"HullOverlapsButCurveDoesNot", Path("M -5 5 C -5 -5 -5 -5 5 -5"), Expect::kOutside},
    {"FarAway", {{1e300, 1e300, 1e300, 1e300, 1e300, 1e300}, {2e300, 1e300, 2e300, 1e300, 2e300, 1e300}},
     Expect::kOutside},
    {"ZeroLength", Path("M 3 3 L 3 3"), Expect::kZeroLength},
    {"ZeroLengthOutsideSaysZeroLengthOnly", Path("M -30 -30 C -30 -30 -30 -30 -30 -30"), Expect::kZeroLength},
    // Too short for the engine's single-precision tessellation to find a direction anywhere.
    {"ShorterThanTheEngineSees", Path("M 3 3 L 3.0000001 3"), Expect::kZeroLength},
    {"NotANumberSaysNothing", {{kNaN, 0, kNaN, 0, kNaN, 0}, {5, 5, 5, 5, 5, 5}}, Expect::kNothing},
    // Shares of the image's size where pixels were meant: it touches the image, and says so.
    {"NormalisedCurve", Path("M 0.1 0.2 C 0.4 0 0.6 1 0.9 0.5"), Expect::kNormalised},
    {"NormalisedCornerToCorner", Path("M 0 0 L 1 1"), Expect::kNormalised},
    {"NormalisedButTooShort", Path("M 0.5 0.5 L 0.5000001 0.5"), Expect::kZeroLengthAndNormalised},
    {"AHandleBeyondOne", Path("M 0 0 C 1.5 0 1 1 1 1"), Expect::kNothing},
    {"APointBelowZero", Path("M -0.1 0 L 1 1"), Expect::kNothing},
};

const std::string kNormalisedOn10x10 =
    "every point of the path lies within 0 to 1 on the 10 x 10 image: the path is probably in normalised "
    "coordinates, but they are the image's pixels (scale the path by 10 x 10)";

class PathWarningsTest : public ::testing::TestWithParam<WarningCase> {};

TEST_P(PathWarningsTest, WarnsExactlyWhenItShould) {
  const WarningCase& c = GetParam();
  const std::vector<std::string> warnings = PathWarnings(c.path, 10, 10, BlurSettings{});
  switch (c.expect) {
    case Expect::kNothing:
      EXPECT_TRUE(warnings.empty()) << warnings.front();
      break;
    case Expect::kZeroLength:
      ASSERT_EQ(warnings.size(), 1u);
      EXPECT_EQ(warnings[0], "the path has zero length, so the render leaves the image unchanged");
      break;
    case Expect::kOutside:
      ASSERT_EQ(warnings.size(), 1u);
      EXPECT_EQ(warnings[0].rfind("the path lies wholly outside the 10 x 10 image", 0), 0u) << warnings[0];
      break;
    case Expect::kNormalised:
      ASSERT_EQ(warnings.size(), 1u);
      EXPECT_EQ(warnings[0], kNormalisedOn10x10);
      break;
    case Expect::kZeroLengthAndNormalised:
      ASSERT_EQ(warnings.size(), 2u);
      EXPECT_EQ(warnings[0], "the path has zero length, so the render leaves the image unchanged");
      EXPECT_EQ(warnings[1], kNormalisedOn10x10);
      break;
  }
}

// An image of 2 x 2 pixels or less is itself within 0 to 1 of a pixel's reach: no hint there.
TEST(PathWarnings, NormalisedHintOnlyOnImagesLargerThanTwoByTwo) {
  const std::vector<PF_PathVertex> path = Path("M 0.1 0.1 L 0.9 0.9");
  const struct {
    int32_t width, height;
    bool hint;
  } cases[] = {{2, 2, false}, {1, 2, false}, {3, 1, true}, {1, 3, true}, {640, 360, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    const std::vector<std::string> warnings = PathWarnings(path, c.width, c.height, BlurSettings{});
    const bool hinted = !warnings.empty() && warnings.back().find("normalised") != std::string::npos;
    EXPECT_EQ(hinted, c.hint);
  }
}

// A path of `segments` straight segments along row 5 whose handles lie a third of the way along:
// the direction never vanishes, so each segment gives exactly 100 samples without Dynamic Sampling.
std::vector<PF_PathVertex> EvenlySampledPath(size_t segments) {
  std::vector<PF_PathVertex> path;
  for (size_t i = 0; i <= segments; ++i) {
    const double x = static_cast<double>(i);
    path.push_back({x, 5, x - 1.0 / 3.0, 5, x + 1.0 / 3.0, 5});
  }
  return path;
}

// The render is called slow once its sample count passes the engine's mark, and the line says
// what makes it so and what the user can change.
TEST(PathWarnings, ManySamplesSayTheRenderIsSlowAndWhatToChange) {
  BlurSettings settings;
  settings.dynamic_sampling = false;  // 100 samples a segment
  const size_t at_mark = kSlowPathSampleCount / 100;
  const struct {
    size_t segments;
    bool slow;
  } cases[] = {{1, false}, {at_mark, false}, {at_mark + 1, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.segments) + " segments");
    const std::vector<std::string> warnings = PathWarnings(EvenlySampledPath(c.segments), 10, 10, settings);
    ASSERT_EQ(warnings.size(), c.slow ? 1u : 0u);
    if (!c.slow) continue;
    EXPECT_EQ(warnings[0], "the path's " + std::to_string(c.segments + 1) + " vertices make " +
                               std::to_string(c.segments * 100) +
                               " path samples, so finding each pixel's nearest one makes the render slow: use "
                               "fewer vertices, or lower Samples with Dynamic Sampling on (fewer samples a segment)");
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, PathWarningsTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace smeartrace::cli
