// SVG documents as editors save them, read where a browser draws them: hidden layers and classes
// skipped, zero opacity kept, nested viewports and <use> copies placed. The expected figures are
// a browser's own (tests/cli/svg_fixtures/measure_in_browser.sh prints them: each fixture's
// elements are lines or curves running down and to the right, so the box a browser gives is
// their start and end). A browser keeps its boxes in single precision; a hundredth of a pixel
// covers that.
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cli_error.h"
#include "cli_test_support.h"
#include "paths/path_argument.h"

namespace smeartrace::cli {
namespace {

using testing::ScratchDir;

constexpr double kBrowserPrecision = 0.01;

struct BrowserCase {
  const char* name;
  const char* file;
  std::optional<std::string> id;
  double left, top, right, bottom;  // the browser's box: the path's start and end
  const char* description;          // what the renderer says it took
};
void PrintTo(const BrowserCase& c, std::ostream* os) { *os << c.name; }

const BrowserCase kBrowserCases[] = {
    // Hidden layers: style="display:none" (as one editor hides a layer) and display="none".
    {"InkscapeHiddenLayers", "inkscape_hidden_layer.svg", std::nullopt, 113.384605, 132.28093, 264.562798, 170.075485,
     "id \"path3\""},
    // A class whose rule says display:none (as another editor hides a layer); with the only
    // <path> hidden, the drawn polyline is the mask.
    {"IllustratorHiddenClass", "illustrator_hidden_class.svg", std::nullopt, 100, 75, 350, 200,
     "a <polyline> without id"},
    {"VisibilityInheritedAndOverridden", "visibility_inherited.svg", std::nullopt, 30, 40, 230, 140,
     "id \"shown-again\""},
    // display:none on a group hides what it holds whatever they say; opacity 0 is still drawn.
    {"DisplayNoneNotOverriddenAndZeroOpacityKept", "display_not_overridden.svg", std::nullopt, 50, 60, 150, 160,
     "id \"transparent\" (the first of 2 paths)"},
    {"StylesheetCascade", "stylesheet_cascade.svg", std::nullopt, 40, 50, 140, 250, "id \"sheet-loses\""},
    // Nested viewports: x, y, width, height (percentages too), viewBox, preserveAspectRatio.
    {"NestedMeet", "nested_viewports.svg", std::nullopt, 60, 60, 220, 180, "id \"in-panel\" (the first of 3 paths)"},
    {"NestedSliceInPercentages", "nested_viewports.svg", "in-slice", 440, 120, 560, 280, "id \"in-slice\""},
    {"NestedStretchedTwice", "nested_viewports.svg", "stretched", 60, 256, 160, 296, "id \"stretched\""},
    // <use>: its transform, then its x and y, then the element's own.
    {"UseFirstDrawn", "use_offsets.svg", std::nullopt, 150, 30, 250, 90, "id \"swoosh\" (the first of 4 paths)"},
    {"UseById", "use_offsets.svg", "copy", 150, 30, 250, 90, "<use> id \"copy\""},
    {"UsedPathById", "use_offsets.svg", "swoosh", 150, 30, 250, 90, "id \"swoosh\""},
    {"SecondUse", "use_offsets.svg", "second-copy", 310, 210, 360, 240, "<use> id \"second-copy\""},
    {"UseOfAGroup", "use_offsets.svg", "group-copy", 45, 305, 65, 315, "<use> id \"group-copy\""},
    {"PathInAUsedGroup", "use_offsets.svg", "in-group", 45, 305, 65, 315, "id \"in-group\""},
    {"UseOfASymbol", "use_offsets.svg", "badge-copy", 410, 30, 490, 70, "<use> id \"badge-copy\""},
    {"PathInAUsedSymbol", "use_offsets.svg", "in-symbol", 410, 30, 490, 70, "id \"in-symbol\""},
};

class SvgAsDrawn : public ::testing::TestWithParam<BrowserCase> {};

TEST_P(SvgAsDrawn, LandsWhereABrowserDrawsIt) {
  const BrowserCase& c = GetParam();
  const std::string file = std::string(SMEARTRACE_SVG_FIXTURES) + "/" + c.file;
  const PathSource path = LoadPath(file, c.id);
  ASSERT_GE(path.vertices.size(), 2u);
  EXPECT_NEAR(path.vertices.front().x, c.left, kBrowserPrecision);
  EXPECT_NEAR(path.vertices.front().y, c.top, kBrowserPrecision);
  EXPECT_NEAR(path.vertices.back().x, c.right, kBrowserPrecision);
  EXPECT_NEAR(path.vertices.back().y, c.bottom, kBrowserPrecision);
  EXPECT_EQ(path.description, file + ", " + c.description);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, SvgAsDrawn, ::testing::ValuesIn(kBrowserCases),
                         [](const auto& info) { return std::string(info.param.name); });

std::string ErrorOf(const std::string& file, const std::optional<std::string>& id = std::nullopt) {
  try {
    LoadPath(file, id);
  } catch (const CliError& e) {
    return e.what();
  }
  return "(no error)";
}

std::string Write(const ScratchDir& dir, const std::string& name, const std::string& text) {
  std::ofstream(dir / name) << text;
  return dir / name;
}

TEST(SvgAsDrawn, OnlyHiddenPathsAreNamedInTheError) {
  ScratchDir dir;
  const std::string file =
      Write(dir, "hidden.svg",
            "<svg xmlns='http://www.w3.org/2000/svg'><g style='display:none'><path id='a' d='M 0 0 L 5 5'/></g>"
            "<path id='b' visibility='hidden' d='M 1 1 L 6 6'/></svg>");
  EXPECT_EQ(ErrorOf(file), file + " has no <path> element, nor a <line>, <polyline>, <polygon>, <rect>, <circle> or "
                                  "<ellipse>, outside <defs>, <clipPath>, <mask>, <marker>, <pattern> and <symbol>, "
                                  "that is drawn (2 hidden by display or visibility; name one with --path-id to use it)");
  // Named by id, a hidden path is taken as it stands.
  EXPECT_EQ(LoadPath(file, "a").vertices.back().x, 5);
}

TEST(SvgAsDrawn, UseReferencesThatLoopOrMultiplyAndDeepNestingEndCleanly) {
  ScratchDir dir;
  // A <use> of its own group, and one of a missing id, draw nothing; the path after them is taken.
  const std::string loop = Write(dir, "loop.svg",
                                 "<svg xmlns='http://www.w3.org/2000/svg'><g id='g'><use href='#g'/>"
                                 "<use href='#nowhere'/></g><use id='u' href='#u'/><path d='M 2 3 L 4 5'/></svg>");
  EXPECT_EQ(LoadPath(loop, std::nullopt).vertices.front().x, 2);
  EXPECT_NE(ErrorOf(loop, "u").find("the <use> \"u\" in " + loop + " draws no <path> or basic shape"),
            std::string::npos);
  // Ten <use> of the level below, eight levels deep: 10^8 copies, refused rather than walked.
  std::string text = "<svg xmlns='http://www.w3.org/2000/svg'><defs><path id='l0' d='M 0 0 L 1 1'/>";
  for (int level = 1; level <= 8; ++level) {
    text += "<g id='l" + std::to_string(level) + "'>";
    for (int k = 0; k < 10; ++k) text += "<use href='#l" + std::to_string(level - 1) + "'/>";
    text += "</g>";
  }
  text += "</defs><use href='#l8'/></svg>";
  EXPECT_EQ(ErrorOf(Write(dir, "laughs.svg", text)),
            dir / "laughs.svg" + ": its <use> references draw more than 1000000 elements");
  // Groups nested past any editor's habit end the walk before the stack does.
  std::string deep = "<svg xmlns='http://www.w3.org/2000/svg'>";
  for (int i = 0; i < 100000; ++i) deep += "<g>";
  deep += "<path d='M 0 0 L 1 1'/>";
  for (int i = 0; i < 100000; ++i) deep += "</g>";
  EXPECT_EQ(ErrorOf(Write(dir, "deep.svg", deep + "</svg>")),
            dir / "deep.svg" + ": its elements nest more than 1000 deep");
}

TEST(SvgAsDrawn, BadAttributesOnTheWayAreNamed) {
  ScratchDir dir;
  const struct {
    const char* name;
    const char* document;
    const char* message;
  } cases[] = {
      {"NestedViewBox", "<svg xmlns='http://www.w3.org/2000/svg'><svg viewBox='0 0 -1 5'><path d='M 0 0 L 1 1'/></svg></svg>",
       "bad viewBox \"0 0 -1 5\" on a nested <svg>: its width and height must be above zero"},
      {"NegativeNestedWidth", "<svg xmlns='http://www.w3.org/2000/svg'><svg width='-4'><path d='M 0 0 L 1 1'/></svg></svg>",
       "bad width \"-4\" on a nested <svg>: it must not be negative"},
      {"PercentOfNoSize",
       "<svg xmlns='http://www.w3.org/2000/svg'><svg x='10%' viewBox='0 0 1 1'><path d='M 0 0 L 1 1'/></svg></svg>",
       "bad x \"10%\" on a nested <svg>: a percentage of a viewport the document gives no size"},
      {"UseOffset", "<svg xmlns='http://www.w3.org/2000/svg'><defs><path id='p' d='M 0 0 L 1 1'/></defs>"
                    "<use href='#p' x='left'/></svg>",
       "bad x \"left\" on a <use>: use a number with mm, cm, in, pt, pc or px"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = Write(dir, std::string(c.name) + ".svg", c.document);
    EXPECT_EQ(ErrorOf(file), file + ": " + c.message);
  }
  // A malformed attribute elsewhere in the document does not stop the path that is drawn.
  const std::string elsewhere =
      Write(dir, "elsewhere.svg",
            "<svg xmlns='http://www.w3.org/2000/svg'><path d='M 2 2 L 3 3' transform='translate(1 1)'/>"
            "<g transform='rotate('><path id='x' d='M 0 0 L 1 1'/></g></svg>");
  EXPECT_EQ(LoadPath(elsewhere, std::nullopt).vertices.back().x, 4);
  EXPECT_EQ(ErrorOf(elsewhere, "x"), "bad transform \"rotate(\" on <g>");
}

}  // namespace
}  // namespace smeartrace::cli
