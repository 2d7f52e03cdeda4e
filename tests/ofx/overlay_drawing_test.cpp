// The overlay's drawing back ends, each against a recording stand-in: the Draw suite's calls in
// order (state set only when it changes), and the OpenGL calls a V1 overlay makes (primitives
// the GL has no word for turned into ones it has, the state left as found); and the stroke
// letters' placement.
#include "overlay_drawing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "stroke_font.h"

namespace smeartrace::ofx {
namespace {

// Builds one primitive from every drawing-state field the back ends read; the stipple defaults to
// solid.
DrawPrimitive Prim(PrimitiveKind kind, Colour colour, float width, std::vector<Point> points,
                   Stipple stipple = Stipple::kSolid) {
  DrawPrimitive p;
  p.kind = kind;
  p.colour = colour;
  p.line_width = width;
  p.stipple = stipple;
  p.points = std::move(points);
  return p;
}

// A text primitive carries a single anchor point and left-baseline alignment, which the suite log
// shows as 17. Line width 1 is set here, but the suite back end sends no line state for text.
DrawPrimitive Text(const char* text, Colour colour, Point at) {
  DrawPrimitive p = Prim(PrimitiveKind::kText, colour, 1, {at});
  p.text = text;
  p.alignment = kAlignLeft | kAlignBaseline;
  return p;
}

// ---- Draw suite ----------------------------------------------------------------------------------

struct SuiteLog {
  // Holds one string per suite call, in call order, so a test can compare the whole sequence at
  // once.
  std::vector<std::string> calls;
};

// Default stream formatting prints 1 as "1" and 0.5 as "0.5", which is the form the expected
// strings use.
std::string Num(double v) {
  std::ostringstream s;
  s << v;
  return s.str();
}

// Each callback reaches the log through the user pointer the back end hands back, so the lambdas
// capture nothing.
DrawSuiteCalls RecordingSuite(SuiteLog& log) {
  DrawSuiteCalls c;
  c.user = &log;
  c.set_colour = [](void* u, const Colour& k) {
    static_cast<SuiteLog*>(u)->calls.push_back("colour " + Num(k.r) + " " + Num(k.g) + " " + Num(k.b) + " " + Num(k.a));
  };
  c.set_line_width = [](void* u, float w) { static_cast<SuiteLog*>(u)->calls.push_back("width " + Num(w)); };
  c.set_line_stipple = [](void* u, Stipple s) {
    static_cast<SuiteLog*>(u)->calls.push_back("stipple " + std::to_string(static_cast<int>(s)));
  };
  // Logs the primitive kind as its enum number, followed by each point as x,y.
  c.draw = [](void* u, PrimitiveKind k, const Point* p, int n) {
    std::string s = "draw " + std::to_string(static_cast<int>(k));
    for (int i = 0; i < n; ++i) s += " " + Num(p[i].x) + "," + Num(p[i].y);
    static_cast<SuiteLog*>(u)->calls.push_back(s);
  };
  c.draw_text = [](void* u, const char* t, Point p, int a) {
    static_cast<SuiteLog*>(u)->calls.push_back(std::string("text ") + t + " " + Num(p.x) + "," + Num(p.y) + " " +
                                               std::to_string(a));
  };
  return c;
}

// A state call appears only when its value differs from the last one sent.
TEST(DrawSuiteBackEnd, ForwardsPrimitivesWithTheSuitesValuesAndSetsOnlyChangedState) {
  const Colour white{1, 1, 1, 1}, shadow{0, 0, 0, 0.5f};
  const std::vector<DrawPrimitive> list{
      Prim(PrimitiveKind::kLineStrip, shadow, 4, {{0, 0}, {1, 2}, {3, 4}}),
      Prim(PrimitiveKind::kLineStrip, white, 1.5f, {{0, 0}, {1, 2}, {3, 4}}),
      Prim(PrimitiveKind::kLines, white, 1.5f, {{5, 5}, {6, 6}}, Stipple::kDash),
      Prim(PrimitiveKind::kPolygon, white, 1.5f, {}),  // nothing to draw: no calls at all
      Prim(PrimitiveKind::kRectangle, shadow, 1.5f, {{-1, -1}, {1, 1}}, Stipple::kDash),
      Text("Start", white, {9, 9}),
      Prim(PrimitiveKind::kEllipse, white, 1.5f, {{0, 0}, {2, 2}}, Stipple::kDash),
  };
  SuiteLog log;
  // Trace of the list: the second strip changes colour and width but not stipple, and the dashed
  // lines change only the stipple. The empty polygon emits nothing, the rectangle changes only
  // colour, and the text changes colour back alone. The ellipse matches all current state, so only
  // its draw appears.
  DrawWithSuite(RecordingSuite(log), list);
  const std::vector<std::string> want{
      "colour 0 0 0 0.5", "width 4",           "stipple 0",          "draw 1 0,0 1,2 3,4",  // LineStrip = 1
      "colour 1 1 1 1",   "width 1.5",         "draw 1 0,0 1,2 3,4", "stipple 2",
      "draw 0 5,5 6,6",                         // Lines = 0, Dash = 2
      "colour 0 0 0 0.5", "draw 3 -1,-1 1,1",   // Rectangle = 3
      "colour 1 1 1 1",   "text Start 9,9 17",  // Left 1 + Baseline 16
      "draw 5 0,0 2,2",                         // Ellipse = 5
  };
  EXPECT_EQ(log.calls, want);
}

TEST(DrawSuiteBackEnd, TextFirstStillSetsTheLineStateBeforeTheFirstShape) {
  SuiteLog log;
  DrawWithSuite(RecordingSuite(log),
                {Text("End", {1, 0, 0, 1}, {0, 0}), Prim(PrimitiveKind::kLines, {1, 0, 0, 1}, 1, {{0, 0}, {1, 1}})});
  // Text sets only the colour, so width and stipple are still unsent when the first shape arrives;
  // they are emitted just before its draw.
  const std::vector<std::string> want{"colour 1 0 0 1", "text End 0,0 17", "width 1", "stipple 0", "draw 0 0,0 1,1"};
  EXPECT_EQ(log.calls, want);
}

// ---- OpenGL --------------------------------------------------------------------------------------

struct GlCall {
  std::string name;
  std::vector<double> args;
};
// The recording callbacks capture nothing, so they log here. The log is shared across tests, so
// each GL test clears it first.
std::vector<GlCall> gl_log;

void Log(const char* name, std::vector<double> args = {}) { gl_log.push_back({name, std::move(args)}); }

GlFunctions RecordingGl() {
  GlFunctions gl;
  gl.Begin = [](unsigned m) { Log("Begin", {double(m)}); };
  gl.End = [] { Log("End"); };
  gl.Vertex2d = [](double x, double y) { Log("Vertex", {x, y}); };
  gl.Color4f = [](float r, float g, float b, float a) { Log("Color", {r, g, b, a}); };
  gl.LineWidth = [](float w) { Log("LineWidth", {w}); };
  gl.LineStipple = [](int f, unsigned short p) { Log("LineStipple", {double(f), double(p)}); };
  gl.Enable = [](unsigned c) { Log("Enable", {double(c)}); };
  gl.Disable = [](unsigned c) { Log("Disable", {double(c)}); };
  gl.BlendFunc = [](unsigned s, unsigned d) { Log("BlendFunc", {double(s), double(d)}); };
  gl.PushAttrib = [](unsigned m) { Log("PushAttrib", {double(m)}); };
  gl.PopAttrib = [] { Log("PopAttrib"); };
  return gl;
}

// The vertices of each Begin/End pair, with the mode.
struct GlBatch {
  unsigned mode;
  std::vector<Point> points;
};
// Splits the log into Begin/End batches. The test fails on a nested Begin, an End without a Begin,
// a vertex outside a batch, a batch left open, or any non-vertex call inside a batch.
std::vector<GlBatch> Batches() {
  std::vector<GlBatch> out;
  bool open = false;
  for (const GlCall& c : gl_log) {
    if (c.name == "Begin") {
      EXPECT_FALSE(open) << "Begin inside Begin";
      out.push_back({static_cast<unsigned>(c.args[0]), {}});
      open = true;
    } else if (c.name == "End") {
      EXPECT_TRUE(open);
      open = false;
    } else if (c.name == "Vertex") {
      EXPECT_TRUE(open) << "vertex outside Begin/End";
      out.back().points.push_back({c.args[0], c.args[1]});
    } else {
      EXPECT_FALSE(open) << c.name << " between Begin and End";
    }
  }
  EXPECT_FALSE(open);
  return out;
}

TEST(GlBackEnd, BlendsInsidePushedStateAndDrawsEveryKind) {
  gl_log.clear();
  const Colour red{1, 0, 0, 0.25f};
  DrawWithGl(RecordingGl(),
             {Prim(PrimitiveKind::kLines, red, 2, {{0, 0}, {1, 1}}),
              Prim(PrimitiveKind::kLineStrip, red, 2, {{0, 0}, {1, 1}, {2, 0}}),
              Prim(PrimitiveKind::kLineLoop, red, 2, {{0, 0}, {1, 1}, {2, 0}}),
              Prim(PrimitiveKind::kPolygon, red, 2, {{0, 0}, {1, 1}, {2, 0}}),
              Prim(PrimitiveKind::kRectangle, red, 2, {{-1, -2}, {3, 4}})},
             {1, 1});
  ASSERT_GE(gl_log.size(), 3u);
  // PushAttrib first and PopAttrib last bracket every change the back end makes.
  EXPECT_EQ(gl_log[0].name, "PushAttrib");
  // Colour, line and enable state all come back at PopAttrib.
  const unsigned mask = static_cast<unsigned>(gl_log[0].args[0]);
  // Every one of these four bits must be set in the pushed mask.
  for (unsigned bit : {0x1u, 0x4u, 0x2000u, 0x4000u}) EXPECT_TRUE(mask & bit) << std::hex << bit;
  EXPECT_EQ(gl_log.back().name, "PopAttrib");
  // blend stays true once it has been enabled, but blend_func follows only the latest BlendFunc
  // call. A later call with other factors before a Begin therefore fails the test.
  bool blend = false, blend_func = false;
  for (const GlCall& c : gl_log) {
    if (c.name == "Enable" && c.args[0] == 0x0BE2) blend = true;
    if (c.name == "BlendFunc") blend_func = c.args[0] == 0x0302 && c.args[1] == 0x0303;
    if (c.name == "Begin") {
      EXPECT_TRUE(blend && blend_func) << "drawing before blending is on";
    }
    // Every colour call must carry the primitive's colour unchanged, alpha included.
    if (c.name == "Color") {
      EXPECT_EQ(c.args, (std::vector<double>{1, 0, 0, 0.25}));
    }
  }
  const auto batches = Batches();
  ASSERT_EQ(batches.size(), 5u);
  const unsigned modes[] = {0x1, 0x3, 0x2, 0x9, 0x7};  // lines, strip, loop, polygon, quads
  for (size_t i = 0; i < 5; ++i) EXPECT_EQ(batches[i].mode, modes[i]) << i;
  // The rectangle's two opposite corners become four quad vertices: from the first corner along x,
  // then to the opposite corner, then back along x.
  const std::vector<Point> quad{{-1, -2}, {3, -2}, {3, 4}, {-1, 4}};
  EXPECT_EQ(batches[4].points, quad);
}

TEST(GlBackEnd, EllipseBecomesALoopOnTheEllipseInItsBox) {
  gl_log.clear();
  // Box corners (10,20) and (30,24) give centre (20,22) and radii 10 and 2, and the equation below
  // checks these at every vertex.
  DrawWithGl(RecordingGl(), {Prim(PrimitiveKind::kEllipse, {1, 1, 1, 1}, 1, {{10, 20}, {30, 24}})}, {1, 1});
  const auto batches = Batches();
  ASSERT_EQ(batches.size(), 1u);
  EXPECT_EQ(batches[0].mode, 0x2u);
  // The loop must have at least 16 vertices.
  ASSERT_GE(batches[0].points.size(), 16u);
  double min_x = 1e9, max_x = -1e9, min_y = 1e9, max_y = -1e9;
  for (const Point& p : batches[0].points) {
    EXPECT_NEAR(std::pow((p.x - 20) / 10, 2) + std::pow((p.y - 22) / 2, 2), 1, 1e-12);
    min_x = std::min(min_x, p.x), max_x = std::max(max_x, p.x), min_y = std::min(min_y, p.y),
    max_y = std::max(max_y, p.y);
  }
  // It reaches the box on all four sides.
  EXPECT_NEAR(min_x, 10, 1e-9);
  EXPECT_NEAR(max_x, 30, 1e-9);
  EXPECT_NEAR(min_y, 20, 0.05);
  EXPECT_NEAR(max_y, 24, 0.05);
}

TEST(GlBackEnd, StippleOnlyForPatternedLines) {
  gl_log.clear();
  DrawWithGl(RecordingGl(),
             {Prim(PrimitiveKind::kLines, {1, 1, 1, 1}, 1, {{0, 0}, {1, 1}}, Stipple::kDash),
              Prim(PrimitiveKind::kLines, {1, 1, 1, 1}, 1, {{0, 0}, {1, 1}})},
             {1, 1});
  // Before each Begin: the stipple is on with a broken pattern for the dashed line, off for the other.
  std::vector<std::string> before;
  // Follows stipple on/off and the last pattern as the calls arrive, and records the state in
  // force at each Begin.
  bool on = false;
  unsigned pattern = 0;
  for (const GlCall& c : gl_log) {
    if (c.name == "LineStipple") pattern = static_cast<unsigned>(c.args[1]);
    if (c.name == "Enable" && c.args[0] == 0x0B24) on = true;
    if (c.name == "Disable" && c.args[0] == 0x0B24) on = false;
    if (c.name == "Begin") before.push_back(on ? "stippled" : "solid");
  }
  EXPECT_EQ(before, (std::vector<std::string>{"stippled", "solid"}));
  // The last pattern sent must have some bits set and some clear.
  EXPECT_NE(pattern, 0u);
  EXPECT_NE(pattern, 0xFFFFu);
}

TEST(GlBackEnd, TextBecomesStrokeLettersAtTheLabel) {
  gl_log.clear();
  // The pixel scale {2,2} must reach StrokeTextLines unchanged, together with the label cap
  // height, and the whole text must come out as one lines batch.
  DrawWithGl(RecordingGl(), {Text("Start", {1, 1, 1, 1}, {100, 50})}, {2, 2});
  const auto batches = Batches();
  ASSERT_EQ(batches.size(), 1u);
  EXPECT_EQ(batches[0].mode, 0x1u);
  EXPECT_EQ(batches[0].points,
            StrokeTextLines("Start", {100, 50}, kAlignLeft | kAlignBaseline, overlay_style::kLabelCapHeight, {2, 2}));
}

// ---- Stroke letters ------------------------------------------------------------------------------

struct Box {
  // The start values are inverted, so the first point sets every edge; an empty list leaves the
  // box inverted.
  double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
};
Box BoxOf(const std::vector<Point>& points) {
  Box b;
  for (const Point& p : points) {
    b.x0 = std::min(b.x0, p.x), b.y0 = std::min(b.y0, p.y), b.x1 = std::max(b.x1, p.x), b.y1 = std::max(b.y1, p.y);
  }
  return b;
}

struct AlignCase {
  const char* name;
  int alignment;
  // Which side of the text box sits on the anchor: -1 left/bottom, 0 centre, 1 right/top.
  int horizontal, vertical;
};

// Lets GoogleTest name a parameter by its case name in failure output.
void PrintTo(const AlignCase& c, std::ostream* os) { *os << c.name; }

class StrokeAlignment : public testing::TestWithParam<AlignCase> {};

// "Start" reaches from its left edge to its right and from the baseline to the capitals' top
// (no descenders), so its box shows where the anchor went.
TEST_P(StrokeAlignment, PlacesTheTextBoxOnTheAnchor) {
  const AlignCase& c = GetParam();
  // With cap height 9 and scale.y 2, the text box must be 18 units tall; scale.x 0.5 only narrows
  // it.
  const Point anchor{100, 50}, scale{0.5, 2};
  const auto lines = StrokeTextLines("Start", anchor, c.alignment, 9, scale);
  ASSERT_FALSE(lines.empty());
  // Line vertices come in pairs, one pair per segment.
  ASSERT_EQ(lines.size() % 2, 0u);
  const Box b = BoxOf(lines);
  EXPECT_NEAR(b.y1 - b.y0, 9 * 2, 1e-9) << "capitals are 9 screen pixels tall";
  // Picks the edge or midpoint the case names, and requires it to land on the anchor. For "Start"
  // the baseline is the bottom of the box.
  const double h = c.horizontal < 0 ? b.x0 : c.horizontal > 0 ? b.x1 : (b.x0 + b.x1) / 2;
  const double v = c.vertical < 0 ? b.y0 : c.vertical > 0 ? b.y1 : (b.y0 + b.y1) / 2;
  EXPECT_NEAR(h, anchor.x, 1e-9);
  EXPECT_NEAR(v, anchor.y, 1e-9);
}

// Alignment 0 is expected to behave as left-baseline. Left-bottom lands like left-baseline because
// "Start" has no descenders.
INSTANTIATE_TEST_SUITE_P(StrokeFont, StrokeAlignment,
                         testing::Values(AlignCase{"left_baseline", 1 | 16, -1, -1}, AlignCase{"none_given", 0, -1, -1},
                                         AlignCase{"right_top", 2 | 4, 1, 1}, AlignCase{"centred", 3 | 20, 0, 0},
                                         AlignCase{"left_bottom", 1 | 8, -1, -1}),
                         [](const testing::TestParamInfo<AlignCase>& info) { return std::string(info.param.name); });

// A leading unknown letter must shift every point of "S" right by the same amount and add no
// points.
TEST(StrokeFont, UnknownLettersTakeSpaceAndDrawNothing) {
  const auto a = StrokeTextLines("S", {0, 0}, 0, 6, {1, 1});
  const auto b = StrokeTextLines("?S", {0, 0}, 0, 6, {1, 1});
  ASSERT_EQ(a.size(), b.size());
  const double shift = BoxOf(b).x0 - BoxOf(a).x0;
  EXPECT_GT(shift, 0);
  for (size_t i = 0; i < a.size(); ++i) EXPECT_NEAR(b[i].x - a[i].x, shift, 1e-12);
  // A string of only unknown letters gives no lines at all.
  EXPECT_TRUE(StrokeTextLines("???", {0, 0}, 0, 6, {1, 1}).empty());
}

TEST(StrokeFont, EveryLabelLetterDraws) {
  // Checks each letter the labels use on its own, so a failure names the letter that drew nothing.
  for (const char* letter : {"S", "t", "a", "r", "E", "n", "d", "/"}) {
    EXPECT_FALSE(StrokeTextLines(letter, {0, 0}, 0, 6, {1, 1}).empty()) << letter;
  }
}

}  // namespace
}  // namespace smeartrace::ofx
