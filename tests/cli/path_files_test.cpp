// The --path argument's files: SVG documents (first path, by id, transforms) and JSON vertex
// lists, and the checks shared by every form.
#include <cmath>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cli_error.h"
#include "cli_test_support.h"
#include "paths/json_vertices.h"
#include "paths/path_argument.h"
#include "svg_path_data.h"

namespace smeartrace::cli {
namespace {

using testing::ScratchDir;

// The text is written in binary mode, so bytes such as a byte order mark reach the file
// untranslated. The stream is a temporary, closed before the full file name is returned for the
// call under test.
std::string WriteFile(const ScratchDir& dir, const std::string& name, const std::string& text) {
  const std::string file = dir / name;
  std::ofstream(file, std::ios::binary) << text;
  return file;
}

// Each field is compared within 1e-9, so coordinates reached through transforms and viewBox
// scaling, such as 20 times 0.1, match despite rounding. ASSERT_EQ on the sizes stops the test
// before the loop could index past the shorter list.
void ExpectSameVertices(const std::vector<PF_PathVertex>& a, const std::vector<PF_PathVertex>& b) {
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); ++i) {
    EXPECT_NEAR(a[i].x, b[i].x, 1e-9);
    EXPECT_NEAR(a[i].y, b[i].y, 1e-9);
    EXPECT_NEAR(a[i].tan_in_x, b[i].tan_in_x, 1e-9);
    EXPECT_NEAR(a[i].tan_in_y, b[i].tan_in_y, 1e-9);
    EXPECT_NEAR(a[i].tan_out_x, b[i].tan_out_x, 1e-9);
    EXPECT_NEAR(a[i].tan_out_y, b[i].tan_out_y, 1e-9);
  }
}

// Returns the message of the CliError that f throws, or "(no error)" when f returns normally.
// Exceptions of any other type are not caught here and fail the test.
std::string ErrorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const CliError& e) {
    return e.what();
  }
  return "(no error)";
}

// The width of 64 over a viewBox 640 wide scales user units by 0.1. "frame" is a rect and "shift"
// a group, so neither counts as a path. "first" is the first path in document order. "second" has
// its own transform inside a scaled group.
constexpr const char* kDocument = R"svg(<?xml version="1.0"?>
<svg xmlns="http://www.w3.org/2000/svg" width="64" height="48" viewBox="0 0 640 480">
  <rect id="frame" width="64" height="48"/>
  <g id="shift" transform="translate(10 20)">
    <path id="first" d="M 0 0 C 10 0 20 10 30 10"/>
  </g>
  <g transform="scale(2)">
    <path id="second" transform="translate(1 1)" d="M 0 0 L 5 0"/>
  </g>
</svg>
)svg";

// Worked through: the first handle (10,0) moves to (20,20), then becomes (2,2). The end point
// (30,10) moves to (40,30), then becomes (4,3).
TEST(SvgFile, TakesTheFirstPathWithItsAncestorsTransforms) {
  ScratchDir dir;
  const std::string file = WriteFile(dir, "mask.svg", kDocument);
  // translate(10 20) moves every point and handle, then the viewBox scales by 64/640.
  ExpectSameVertices(LoadPathArgument(file, std::nullopt), path_data::ParseSvgPathData("M 1 2 C 2 2 3 3 4 3"));
}

TEST(SvgFile, PicksAPathByIdAndAppliesTransformsOutermostLast) {
  ScratchDir dir;
  const std::string file = WriteFile(dir, "mask.svg", kDocument);
  // scale(2) of translate(1 1): (0,0) -> (2,2), (5,0) -> (12,2); then the viewBox's 0.1.
  ExpectSameVertices(LoadPathArgument(file, "second"), path_data::ParseSvgPathData("M 0.2 0.2 L 1.2 0.2"));
}

// The description names the file and the id. When no id was asked for and several paths exist, it
// adds the count; the rect is not counted, so the count here is 2. An unnamed only path reads "a
// path without id", a JSON file is named alone, and a literal argument reads "path data".
TEST(SvgFile, ReportsWhichPathItTook) {
  ScratchDir dir;
  const std::string file = WriteFile(dir, "mask.svg", kDocument);
  const std::string bare = WriteFile(dir, "bare.svg", "<svg><path d='M 0 0 L 1 1'/></svg>");
  const struct {
    const char* name;
    std::string file;
    std::optional<std::string> id;
    std::string description;
  } cases[] = {
      {"FirstOfSeveral", file, std::nullopt, file + ", id \"first\" (the first of 2 paths)"},
      {"ById", file, "second", file + ", id \"second\""},
      {"OnlyOneWithoutId", bare, std::nullopt, bare + ", a path without id"},
      {"JsonFile", WriteFile(dir, "m.json", R"({"vertices": [{"x": 1, "y": 2, "tan_in_x": 0, "tan_in_y": 0, "tan_out_x": 0, "tan_out_y": 0}, {"x": 5, "y": 2, "tan_in_x": 5, "tan_in_y": 2, "tan_out_x": 0, "tan_out_y": 0}]})"),
       std::nullopt, dir / "m.json"},
      {"PathData", "M 0 0 L 1 1", std::nullopt, "path data"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Only the description field of LoadPath's result is checked here, not its vertices.
    EXPECT_EQ(LoadPath(c.file, c.id).description, c.description);
  }
}

// The file's kind is its extension in any case; anything else is path data.
TEST(PathArgument, MatchesExtensionsInAnyCase) {
  ScratchDir dir;
  const std::string svg = "<svg><path d='M 1 2 L 3 4'/></svg>";
  // These handles sit on their own vertices, which is what a straight "L" segment in path data
  // gives. That is why both files equal ParseSvgPathData("M 1 2 L 3 4").
  const std::string json = R"({"vertices": [{"x": 1, "y": 2, "tan_in_x": 1, "tan_in_y": 2, "tan_out_x": 1, "tan_out_y": 2},
      {"x": 3, "y": 4, "tan_in_x": 3, "tan_in_y": 4, "tan_out_x": 3, "tan_out_y": 4}]})";
  for (const auto& [name, text] : std::vector<std::pair<std::string, std::string>>{
           {"a.svg", svg}, {"b.SVG", svg}, {"c.Svg", svg}, {"d.json", json}, {"e.JSON", json}, {"f.Json", json}}) {
    SCOPED_TRACE(name);
    ExpectSameVertices(LoadPathArgument(WriteFile(dir, name, text), std::nullopt), path_data::ParseSvgPathData("M 1 2 L 3 4"));
  }
  EXPECT_NE(ErrorOf([&] { LoadPathArgument(dir / "missing.SVG", std::nullopt); }).find("cannot read path file"),
            std::string::npos)
      << "an upper-case name is a file, not path data";
}

// Every element carries the "svg:" prefix bound to the SVG namespace, and the path is still found.
// With no viewBox, the coordinates come out unscaled.
TEST(SvgFile, FindsPathsInANamespacePrefixedDocument) {
  ScratchDir dir;
  const std::string file = WriteFile(dir, "prefixed.svg",
                                     R"(<svg:svg xmlns:svg="http://www.w3.org/2000/svg">)"
                                     R"(<svg:path d="M 1 2 L 3 4"/></svg:svg>)");
  ExpectSameVertices(LoadPathArgument(file, std::nullopt), path_data::ParseSvgPathData("M 1 2 L 3 4"));
}

// Each expectation only has to appear somewhere in the message, since the check uses find rather
// than equality. The ids listed for an unknown id are those of paths and shapes, so the group
// "shift" is left out. A line whose two ends coincide, or a lone "M", gives no segment. An
// unclosed <path> tag cannot be parsed at all.
TEST(SvgFile, Errors) {
  ScratchDir dir;
  const std::string good = WriteFile(dir, "good.svg", kDocument);
  const struct {
    std::string file;
    std::optional<std::string> id;
    std::string message;
  } cases[] = {
      {good, "nothing", "has no element with id \"nothing\" (the ids of its paths and shapes: frame, first, second)"},
      {good, "shift", "element \"shift\" in " + good + " is a <g>, not a <path>, a basic shape or a <use>"},
      {WriteFile(dir, "empty.svg", "<svg xmlns='http://www.w3.org/2000/svg'/>"), std::nullopt, "has no <path> element"},
      {WriteFile(dir, "no-ids.svg", "<svg><path d='M 0 0 L 1 1'/></svg>"), "x",
       "has no element with id \"x\" (its paths and shapes have no ids)"},
      // What is only drawn where something refers to it is not taken unasked.
      {WriteFile(dir, "only-defs.svg",
                 "<svg><defs><path d='M 0 0 L 1 1'/></defs><clipPath><rect width='5' height='5'/></clipPath>"
                 "<symbol><line x2='4'/></symbol></svg>"),
       std::nullopt, "has no <path> element, nor a <line>, <polyline>, <polygon>, <rect>, <circle> or <ellipse>"},
      {WriteFile(dir, "negative-r.svg", "<svg><circle r='-3'/></svg>"), std::nullopt,
       "bad r \"-3\" on <circle>: it must not be negative"},
      {WriteFile(dir, "percent.svg", "<svg><rect width='50%' height='4'/></svg>"), std::nullopt,
       "bad width \"50%\" on <rect>: give a number in user units, px, mm, cm, in, pt or pc"},
      {WriteFile(dir, "bad-points.svg", "<svg><polyline points='0,0 10'/></svg>"), std::nullopt,
       "bad points \"0,0 10\" on <polyline>"},
      {WriteFile(dir, "flat.svg", "<svg><rect width='0' height='4'/></svg>"), std::nullopt,
       "<rect> has zero width, so it draws nothing"},
      {WriteFile(dir, "no-radius.svg", "<svg><ellipse cx='3'/></svg>"), std::nullopt,
       "<ellipse> has no rx, so it draws nothing"},
      {WriteFile(dir, "dot.svg", "<svg><line x1='2' y1='2' x2='2' y2='2'/></svg>"), std::nullopt,
       "the path has no segment"},
      {WriteFile(dir, "broken.svg", "<svg><path d='M 0 0 L 1 1'></svg>"), std::nullopt, "cannot parse"},
      {WriteFile(dir, "bad-d.svg", "<svg><path d='M 0 0 L 1'/></svg>"), std::nullopt, "bad-d.svg: bad path data at column 7"},
      {WriteFile(dir, "bad-transform.svg", "<svg><path transform='rotate(' d='M 0 0 L 1 1'/></svg>"), std::nullopt,
       "bad transform \"rotate(\" on <path>"},
      {WriteFile(dir, "single.svg", "<svg><path d='M 5 5'/></svg>"), std::nullopt, "the path has no segment"},
      {dir / "missing.svg", std::nullopt, "cannot read path file " + (dir / "missing.svg") + ": no such file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string message = ErrorOf([&] { LoadPathArgument(c.file, c.id); });
    // The full message is streamed on failure, so a mismatch shows what was actually reported.
    EXPECT_NE(message.find(c.message), std::string::npos) << message;
  }
}

// A document as vector editors save one: clip paths, masks, markers, patterns and symbols
// under <defs> or on their own, each holding a path, ahead of the stroke that was drawn.
constexpr const char* kEditorDocument = R"svg(<?xml version="1.0" encoding="UTF-8"?>
<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink"
     width="200" height="100" viewBox="0 0 100 50">
  <defs>
    <clipPath id="clip"><path id="clip-outline" d="M 0 0 L 100 0 L 100 50 Z"/></clipPath>
    <marker id="arrow"><path id="arrow-head" d="M 0 0 L 4 2 L 0 4 Z"/></marker>
    <pattern id="dots"><circle id="dot" cx="1" cy="1" r="1"/></pattern>
  </defs>
  <mask id="fade"><rect id="fade-box" width="100" height="50"/></mask>
  <symbol id="logo"><path id="logo-shape" d="M 9 9 L 19 19"/></symbol>
  <g transform="translate(10 5)" clip-path="url(#clip)">
    <path id="stroke" d="M 0 0 L 30 10"/>
  </g>
</svg>
)svg";

// The width of 200 over a viewBox 100 wide doubles user units. (0,0) moves by (10,5), then becomes
// (20,10); (30,10) becomes (40,15), then (80,30). The clip-path on the group leaves the vertices
// unchanged.
TEST(SvgFile, SkipsWhatIsOnlyDrawnByReferenceUnlessNamed) {
  ScratchDir dir;
  const std::string file = WriteFile(dir, "editor.svg", kEditorDocument);
  // The viewBox doubles every user unit; the group moves the stroke by (10, 5) first.
  ExpectSameVertices(LoadPathArgument(file, std::nullopt), path_data::ParseSvgPathData("M 20 10 L 80 30"));
  // There is no "(the first of N paths)" suffix, so the paths under clipPath, marker and symbol
  // were not counted beside "stroke".
  EXPECT_EQ(LoadPath(file, std::nullopt).description, file + ", id \"stroke\"");
  // Named, the clip path's outline is taken as it stands (its own user units, the viewBox's doubling).
  ExpectSameVertices(LoadPathArgument(file, "clip-outline"), path_data::ParseSvgPathData("M 0 0 L 200 0 L 200 100 Z"));
}

// Vertices written out by hand: a corner has its handles on itself; k is the quarter arc's
// handle length as a share of the radius, 4/3 tan(pi/8) = 4 (sqrt 2 - 1) / 3.
const double kK = 4.0 * (std::sqrt(2.0) - 1.0) / 3.0;
// Both handles lie on the point itself. The field order is x, y, tan_in_x, tan_in_y, tan_out_x,
// tan_out_y, which the JSON test's expected vertices bear out.
PF_PathVertex Corner(double x, double y) { return {x, y, x, y, x, y}; }
// The handles are absolute positions, not offsets from the vertex. EllipseOutline adds the handle
// length to the coordinates for this reason.
PF_PathVertex Smooth(double x, double y, double in_x, double in_y, double out_x, double out_y) {
  return {x, y, in_x, in_y, out_x, out_y};
}

// The outline of an ellipse as SVG runs it: from (cx + rx, cy) through (cx, cy + ry), (cx - rx, cy)
// and (cx, cy - ry) back to the start.
std::vector<PF_PathVertex> EllipseOutline(double cx, double cy, double rx, double ry) {
  // kx and ky are the handle lengths for each radius; with r 10, each is about 5.52. The first
  // vertex's in handle and the last vertex's out handle sit on the shared start point, since the
  // outline opens and closes there. That gives five vertices for four arcs.
  const double kx = kK * rx, ky = kK * ry;
  return {Smooth(cx + rx, cy, cx + rx, cy, cx + rx, cy + ky), Smooth(cx, cy + ry, cx + kx, cy + ry, cx - kx, cy + ry),
          Smooth(cx - rx, cy, cx - rx, cy + ky, cx - rx, cy - ky), Smooth(cx, cy - ry, cx - kx, cy - ry, cx + kx, cy - ry),
          Smooth(cx + rx, cy, cx + rx, cy - ky, cx + rx, cy)};
}

// Each basic shape in a document whose viewBox halves user units, inside a group that first
// moves by (10, 20), behind a <path> in <defs> that must not be taken.
TEST(SvgFile, ReadsEachBasicShapeAsThePathItDraws) {
  // RoundedRect starts at (x + rx, y) = (4,2) and runs along the top to (18,2). It then arcs to
  // (21,5) and so on around, closing at (4,2). In the held case, rx 15 is held to half of the
  // width 20, which is 10, giving a start at 11. ry 2 stays, since it is under half of the height
  // 10. The line case relies on 25.4mm and 1in each being 96 user units.
  const double k3 = kK * 3;
  const struct {
    const char* name;
    std::string element;
    // Coordinates are given as drawn, before the group's translate(10 20) and the viewBox halving.
    std::vector<PF_PathVertex> user_units;  // before the group's move and the viewBox
  } cases[] = {
      {"Line", "<line x1='1' y1='2' x2='30' y2='4'/>", {Corner(1, 2), Corner(30, 4)}},
      {"LineInMillimetres", "<line x2='25.4mm' y2='1in'/>", {Corner(0, 0), Corner(96, 96)}},
      {"Polyline", "<polyline points='0,0 10,0 10,10'/>", {Corner(0, 0), Corner(10, 0), Corner(10, 10)}},
      {"Polygon", "<polygon points='0 0, 10 0, 10 10'/>", {Corner(0, 0), Corner(10, 0), Corner(10, 10), Corner(0, 0)}},
      {"Rect", "<rect x='1' y='2' width='20' height='10'/>",
       {Corner(1, 2), Corner(21, 2), Corner(21, 12), Corner(1, 12), Corner(1, 2)}},
      // rx alone stands for ry too: a quarter circle of radius 3 at each corner.
      {"RoundedRect", "<rect x='1' y='2' width='20' height='10' rx='3'/>",
       {Smooth(4, 2, 4, 2, 4, 2), Smooth(18, 2, 18, 2, 18 + k3, 2), Smooth(21, 5, 21, 5 - k3, 21, 5),
        Smooth(21, 9, 21, 9, 21, 9 + k3), Smooth(18, 12, 18 + k3, 12, 18, 12), Smooth(4, 12, 4, 12, 4 - k3, 12),
        Smooth(1, 9, 1, 9 + k3, 1, 9), Smooth(1, 5, 1, 5, 1, 5 - k3), Smooth(4, 2, 4 - k3, 2, 4, 2)}},
      // rx held to half the width: the top and bottom sides shrink to nothing and are left out.
      {"RoundedRectRadiusHeldToHalfTheSide", "<rect x='1' y='2' width='20' height='10' rx='15' ry='2'/>",
       {Smooth(11, 2, 11, 2, 11 + kK * 10, 2), Smooth(21, 4, 21, 4 - kK * 2, 21, 4),
        Smooth(21, 10, 21, 10, 21, 10 + kK * 2), Smooth(11, 12, 11 + kK * 10, 12, 11 - kK * 10, 12),
        Smooth(1, 10, 1, 10 + kK * 2, 1, 10), Smooth(1, 4, 1, 4, 1, 4 - kK * 2), Smooth(11, 2, 11 - kK * 10, 2, 11, 2)}},
      {"Circle", "<circle cx='50' cy='40' r='10'/>", EllipseOutline(50, 40, 10, 10)},
      {"Ellipse", "<ellipse cx='50' cy='40' rx='20' ry='10'/>", EllipseOutline(50, 40, 20, 10)},
      {"EllipseWithOneRadius", "<ellipse cx='5' cy='4' ry='3'/>", EllipseOutline(5, 4, 3, 3)},
  };
  ScratchDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The viewBox of 200 over a width of 100 halves user units. The path in <defs> comes first in
    // the document and must be passed over for the shape.
    const std::string file =
        WriteFile(dir, std::string(c.name) + ".svg",
                  "<svg xmlns='http://www.w3.org/2000/svg' width='100' height='100' viewBox='0 0 200 200'>"
                  "<defs><path d='M 0 0 L 9 9'/></defs><g transform='translate(10 20)'>" + c.element + "</g></svg>");
    std::vector<PF_PathVertex> expected = c.user_units;
    // Each point and both handles go through one map, ((x + 10) / 2, (y + 20) / 2); the Line's end
    // (30,4) becomes (20,12). Binding pointers to each coordinate pair lets one statement update
    // all three pairs.
    for (PF_PathVertex& v : expected) {
      for (auto [x, y] : {std::pair{&v.x, &v.y}, std::pair{&v.tan_in_x, &v.tan_in_y}, std::pair{&v.tan_out_x, &v.tan_out_y}}) {
        *x = (*x + 10) / 2, *y = (*y + 20) / 2;
      }
    }
    ExpectSameVertices(LoadPathArgument(file, std::nullopt), expected);
  }
}

// Independently of the handle length's formula: the middle of each quarter arc lies on the
// circle exactly, and no point of it strays from the circle by more than the construction's
// known 0.03%.
TEST(SvgFile, CircleArcsLieOnTheCircle) {
  ScratchDir dir;
  // With no viewBox or transform, the vertices stay in the circle's own units. A full outline
  // gives 5 vertices, as EllipseOutline builds it.
  const std::string file = WriteFile(dir, "c.svg", "<svg><circle cx='7' cy='-3' r='40'/></svg>");
  const std::vector<PF_PathVertex> v = LoadPathArgument(file, std::nullopt);
  ASSERT_EQ(v.size(), 5u);
  for (size_t i = 1; i < v.size(); ++i) {
    // t runs over 0, 0.125, …, 1. Multiples of 0.125 add up exactly in binary, so t reaches 0.5
    // and 1 exactly, and the comparison t == 0.5 below is sound.
    for (double t = 0; t <= 1.0; t += 0.125) {
      const double m = 1 - t;
      // The cubic Bézier in Bernstein form runs from vertex i-1's point and out handle to vertex
      // i's in handle and point.
      const double x = m * m * m * v[i - 1].x + 3 * m * m * t * v[i - 1].tan_out_x + 3 * m * t * t * v[i].tan_in_x + t * t * t * v[i].x;
      const double y = m * m * m * v[i - 1].y + 3 * m * m * t * v[i - 1].tan_out_y + 3 * m * t * t * v[i].tan_in_y + t * t * t * v[i].y;
      const double radius = std::hypot(x - 7, y + 3);
      if (t == 0.5) {
        EXPECT_NEAR(radius, 40, 1e-9);
      }
      // The allowed error is 0.0003 of the radius 40, which is 0.012.
      EXPECT_NEAR(radius, 40, 40 * 0.0003) << "arc " << i << " at " << t;
    }
  }
}

// A <path> is preferred over shapes even when a shape comes first, as the rect does in both.svg.
// With only shapes, the first shape is taken and named by its element, with the count of shapes
// when it has an id. A named id can still select a shape.
TEST(SvgFile, PrefersAPathToShapesAndSaysWhichShapeItTook) {
  ScratchDir dir;
  const std::string shapes = WriteFile(dir, "shapes.svg", "<svg><circle id='ring' r='3'/><line x2='5'/></svg>");
  const std::string plain = WriteFile(dir, "plain.svg", "<svg><line x2='5'/></svg>");
  const std::string both = WriteFile(dir, "both.svg", "<svg><rect id='frame' width='640' height='360'/><path id='p' d='M 0 0 L 4 4'/></svg>");
  const struct {
    const char* name;
    std::string file;
    std::optional<std::string> id;
    std::string description;
  } cases[] = {
      {"FirstOfTwoShapes", shapes, std::nullopt, shapes + ", <circle> id \"ring\" (the first of 2 shapes)"},
      {"ShapeWithoutId", plain, std::nullopt, plain + ", a <line> without id"},
      {"PathAfterAFrameRect", both, std::nullopt, both + ", id \"p\""},
      {"ShapeById", both, "frame", both + ", <rect> id \"frame\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(LoadPath(c.file, c.id).description, c.description);
  }
}

TEST(JsonVertices, ArePassedOnUnchanged) {
  ScratchDir dir;
  const std::string file = WriteFile(dir, "path.json", R"({"vertices": [
    {"x": 1.5, "y": 2, "tan_in_x": -7, "tan_in_y": 8, "tan_out_x": 3.25, "tan_out_y": 4, "note": "ignored"},
    {"x": 10, "y": 20, "tan_in_x": 9, "tan_in_y": 19, "tan_out_x": 1e-300, "tan_out_y": -0.0}
  ]})");
  const std::vector<PF_PathVertex> v = LoadPathArgument(file, std::nullopt);
  ASSERT_EQ(v.size(), 2u);
  EXPECT_EQ(v[0].x, 1.5);
  EXPECT_EQ(v[0].tan_in_x, -7);
  EXPECT_EQ(v[0].tan_out_x, 3.25);
  EXPECT_EQ(v[1].tan_out_x, 1e-300);
  EXPECT_TRUE(std::signbit(v[1].tan_out_y));
}

// A vertex without handles is a corner: each handle left out lies on its vertex.
TEST(JsonVertices, HandlesLeftOutLieOnTheirVertex) {
  // ParseJsonVertices takes text and a name for its messages, with no file involved. The second
  // vertex's missing out handle becomes (10,20). The third's missing in handle becomes (7,8).
  const std::vector<PF_PathVertex> v = ParseJsonVertices(
      R"({"vertices": [{"x": 1, "y": 2}, {"x": 10, "y": 20, "tan_in_x": 4, "tan_in_y": 5}, {"x": 7, "y": 8, "tan_out_x": 0, "tan_out_y": -1}]})",
      "corners.json");
  ExpectSameVertices(v, {{1, 2, 1, 2, 1, 2}, {10, 20, 4, 5, 10, 20}, {7, 8, 7, 8, 0, -1}});
}

// Handle keys must come as x and y together. 1E400 lies beyond the range of a double, and it must
// be reported as a CliError with its own message.
TEST(JsonVertices, Errors) {
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"{\"vertices\": [", "cannot parse test.json as JSON at byte"},
      // Found by fuzz_json_vertices: the JSON parser refused the number with an exception of
      // another kind, which escaped the reader as an unexpected failure.
      {R"({"vertices": [{"x": 1E400, "y": 2, "tan_in_x": 0, "tan_in_y": 0, "tan_out_x": 0, "tan_out_y": 0}]})",
       "cannot parse test.json as JSON: it holds a number too large to use"},
      {"[]", "expected an object with a \"vertices\" array"},
      {"{\"vertices\": {}}", "expected an object with a \"vertices\" array"},
      {"{\"vertices\": [1]}", "vertex 0 is not an object"},
      {R"({"vertices": [{"x": 1, "y": 2, "tan_in_x": 0, "tan_in_y": 0, "tan_out_x": 0}]})",
       "vertex 0 has \"tan_out_x\" without \"tan_out_y\""},
      {R"({"vertices": [{"x": 1, "y": 2, "tan_in_y": 0}]})", "vertex 0 has \"tan_in_y\" without \"tan_in_x\""},
      {R"({"vertices": [{"y": 2}]})", "vertex 0 has no \"x\""},
      {R"({"vertices": [{"x": 1, "y": 2, "tan_in_x": 0, "tan_in_y": 0, "tan_out_x": 0, "tan_out_y": "0"}]})",
       "vertex 0: \"tan_out_y\" is not a number"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // When parsing succeeds, ErrorOf returns "(no error)", which contains none of these messages.
    // A case that wrongly parses therefore fails.
    const std::string message = ErrorOf([&] { ParseJsonVertices(c.text, "test.json"); });
    EXPECT_NE(message.find(c.message), std::string::npos) << message;
  }
}

// A single JSON vertex and a lone "M 0 0" both yield no segment. "--path-id" is refused with path
// data. "M 0 0 L 1 1" gives one vertex per end, so 2.
TEST(PathArgument, NeedsASegmentAndPathIdOnlyWithSvg) {
  ScratchDir dir;
  const std::string one = WriteFile(dir, "one.json",
                                    R"({"vertices": [{"x": 1, "y": 2, "tan_in_x": 0, "tan_in_y": 0, "tan_out_x": 0, "tan_out_y": 0}]})");
  EXPECT_NE(ErrorOf([&] { LoadPathArgument(one, std::nullopt); }).find("the path has no segment"), std::string::npos);
  EXPECT_NE(ErrorOf([&] { LoadPathArgument("M 0 0", std::nullopt); }).find("the path has no segment"),
            std::string::npos);
  EXPECT_NE(ErrorOf([&] { LoadPathArgument("M 0 0 L 1 1", "x"); }).find("--path-id needs"), std::string::npos);
  EXPECT_EQ(LoadPathArgument("M 0 0 L 1 1", std::nullopt).size(), 2u);
}

}  // namespace
}  // namespace smeartrace::cli
