// The path editor's model: scripted pen events against the path they should leave and the undo
// steps they should open and close, and the primitives drawn for small paths, checked against
// points computed here (the cubic by de Casteljau's construction, marks from their pixel sizes).
#include "path_overlay_model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace smeartrace::ofx {
namespace {

// ---- Pen scripts -------------------------------------------------------------------------------

// The plug-in holds vertex_01 ... vertex_32.
constexpr int kVertexParams = 32;

// The order must match the names array in RunScript, which uses each enumerator's value as the
// index of its label in the log.
enum class Pen { kDown, kMotion, kUp, kLoseFocus };
// One scripted event, with the pen position in canonical units; kLoseFocus carries no point, so
// its position is left at zero and never read.
struct PenEvent {
  Pen pen;
  double x = 0, y = 0;
};

// Builds a vertex from its position, its incoming handle and its outgoing handle, in the order
// PathVertex's fields take them.
PathVertex V(Point p, Point in, Point out) { return {p, in, out}; }

// Two smooth vertices and a corner.
OverlayPath ThreeVertices() {
  // Vertex 0's in handle sits on its position and its out handle is 20 to the right; vertex 1 has
  // handles 20 to either side, level with it. The two flags are closed and reversed, both off. The
  // picks and drags below are placed against these numbers.
  return {{V({0, 0}, {0, 0}, {20, 0}), V({100, 100}, {80, 100}, {120, 100}), Corner({200, 0})}, false, false};
}

// n corners in a row at y = 500 and x = 0, 10, 20, ..., so a press at (0,0) is 500 units from
// every one of them and lands on empty space.
OverlayPath Corners(int n) {
  OverlayPath path;
  for (int i = 0; i < n; ++i) path.vertices.push_back(Corner({10.0 * i, 500}));
  return path;
}

// Runs the events as an interact would, writing each result's path back as the parameters would
// hold it, and logs what was asked of the host: "down:begin(Label) write[2] +count end | up:…";
// an event the editor does not take logs as "pass".
std::string RunScript(OverlayPath& path, PenState& state, Point scale, const std::vector<PenEvent>& events) {
  // The log has one "name:" section per event, joined by " | ". Each section lists the begin, the
  // writes, the count change and the end, always in that order.
  std::string log;
  const char* names[] = {"down", "motion", "up", "focus"};
  for (const PenEvent& e : events) {
    PenResult r;
    switch (e.pen) {
      case Pen::kDown: r = PenDown(state, path, {e.x, e.y}, scale, kVertexParams); break;
      case Pen::kMotion: r = PenMotion(state, path, {e.x, e.y}, scale); break;
      case Pen::kUp: r = PenUp(state, path, {e.x, e.y}, scale); break;
      case Pen::kLoseFocus: r = LoseFocus(state, path); break;
    }
    if (!log.empty()) log += " | ";
    log += names[static_cast<int>(e.pen)];
    log += ":";
    // A lost focus is never shown as "pass", so its section holds only what it closed.
    if (!r.consumed && e.pen != Pen::kLoseFocus) log += "pass";
    if (r.begin_edit) log += std::string("begin(") + r.edit_label + ") ";
    for (int i : r.changed_vertices) log += "write[" + std::to_string(i) + "] ";
    if (r.count_changed) log += "+count ";
    if (r.end_edit) log += "end ";
    while (log.back() == ' ') log.pop_back();
    // Only what is written reaches the parameters.
    for (int i : r.changed_vertices) {
      // A write past the current end grows the path first, so an added vertex's write can land
      // before the count change brings it into the path.
      if (i >= static_cast<int>(path.vertices.size())) path.vertices.resize(i + 1);
      path.vertices[i] = r.path.vertices[i];
    }
    // The count is applied after the writes and resizes the path to the result's size. A vertex
    // that the result changed but did not list is never copied, so a missing write shows up as a
    // wrong vertex in the final comparison.
    if (r.count_changed) path.vertices.resize(r.path.vertices.size());
  }
  return log;
}

// One pen script: the starting path, the pixel scale in canonical units per screen pixel, the
// events, the log RunScript should produce, and the path it should leave.
struct ScriptCase {
  const char* name;
  OverlayPath path;
  Point scale;
  std::vector<PenEvent> events;
  std::string log;
  OverlayPath expected;
};

// Lets gtest name a failing parameter by its case name instead of printing the struct's bytes.
void PrintTo(const ScriptCase& c, std::ostream* os) { *os << c.name; }

class PenScripts : public testing::TestWithParam<ScriptCase> {};

// Each case starts from a fresh PenState, so nothing held in one script carries over to the next.
TEST_P(PenScripts, LeaveThePathAndUndoStepsExpected) {
  const ScriptCase& c = GetParam();
  OverlayPath path = c.path;
  PenState state;
  EXPECT_EQ(RunScript(path, state, c.scale, c.events), c.log);
  ASSERT_EQ(path.vertices.size(), c.expected.vertices.size());
  for (size_t i = 0; i < path.vertices.size(); ++i) {
    const PathVertex &a = path.vertices[i], &b = c.expected.vertices[i];
    EXPECT_TRUE(a == b) << "vertex " << i << ": (" << a.position.x << "," << a.position.y << ") in (" << a.in.x << ","
                        << a.in.y << ") out (" << a.out.x << "," << a.out.y << ")";
  }
  // Every script ends with a release or a lost focus, so the pen must hold nothing afterwards and
  // no undo bracket may be left open.
  EXPECT_EQ(state.part, GrabPart::kNone) << "the pen still holds something after the script";
  EXPECT_FALSE(state.bracket_open);
}

// Returns a copy of the path with vertex i replaced, or with v appended when i is one past the
// end; any larger i is out of range.
OverlayPath With(OverlayPath path, int i, PathVertex v) {
  if (i == static_cast<int>(path.vertices.size()))
    path.vertices.push_back(v);
  else
    path.vertices[i] = v;
  return path;
}

// One canonical unit per screen pixel on both axes.
const Point kOne{1, 1};

// For the first case, the press at (102,101) grabs vertex 1 at (100,100). The release at (122,121)
// is (20,20) from the press, so the vertex goes to (120,120) and its handles to (100,120) and
// (140,120). For the mirrored pull, a drag of (10,20) puts the out handle at (310,320) and the in
// handle at (290,280). At scale 2, the wiggle of (4,2) units is about 2.24 screen pixels, which is
// under the 3-pixel threshold.
INSTANTIATE_TEST_SUITE_P(
    Editor, PenScripts,
    testing::Values(
        // A drag of a vertex takes its handles along, by the pen's way from the press (not to the pen).
        ScriptCase{"vertex_drag_moves_its_handles",
                   ThreeVertices(),
                   kOne,
                   {{Pen::kDown, 102, 101}, {Pen::kMotion, 112, 111}, {Pen::kUp, 122, 121}},
                   "down: | motion:begin(Move path vertex) write[1] | up:write[1] end",
                   With(ThreeVertices(), 1, V({120, 120}, {100, 120}, {140, 120}))},
        ScriptCase{"in_handle_goes_to_the_pen",
                   ThreeVertices(),
                   kOne,
                   {{Pen::kDown, 81, 99}, {Pen::kMotion, 70, 90}, {Pen::kUp, 70, 90}},
                   "down: | motion:begin(Move path handle) write[1] | up:end",
                   With(ThreeVertices(), 1, V({100, 100}, {70, 90}, {120, 100}))},
        ScriptCase{"out_handle_goes_to_the_pen",
                   ThreeVertices(),
                   kOne,
                   {{Pen::kDown, 20, 3}, {Pen::kMotion, 25, 40}, {Pen::kUp, 30, 50}},
                   "down: | motion:begin(Move path handle) write[0] | up:write[0] end",
                   With(ThreeVertices(), 0, V({0, 0}, {0, 0}, {30, 50}))},
        // Many motions, one undo step.
        ScriptCase{"drag_is_one_undo_step",
                   ThreeVertices(),
                   kOne,
                   {{Pen::kDown, 200, 0},
                    {Pen::kMotion, 201, 0},
                    {Pen::kMotion, 202, 0},
                    {Pen::kMotion, 210, -5},
                    {Pen::kUp, 210, -5}},
                   "down: | motion:begin(Move path vertex) write[2] | motion:write[2] | motion:write[2] | up:end",
                   With(ThreeVertices(), 2, Corner({210, -5}))},
        // A click on a vertex selects it and writes nothing: no empty undo step.
        ScriptCase{"click_on_a_vertex_writes_nothing",
                   ThreeVertices(),
                   kOne,
                   {{Pen::kDown, 100, 100}, {Pen::kMotion, 100, 100}, {Pen::kUp, 100, 100}},
                   "down: | motion: | up:",
                   ThreeVertices()},
        // A release away from the last motion still moves the vertex there, in one step.
        ScriptCase{"release_without_motion_moves",
                   ThreeVertices(),
                   kOne,
                   {{Pen::kDown, 200, 0}, {Pen::kUp, 230, 10}},
                   "down: | up:begin(Move path vertex) write[2] end",
                   With(ThreeVertices(), 2, Corner({230, 10}))},
        ScriptCase{"click_on_empty_space_adds_a_corner_at_the_end",
                   ThreeVertices(),
                   kOne,
                   {{Pen::kDown, 300, 300}, {Pen::kUp, 300, 300}},
                   "down:begin(Add path vertex) write[3] +count | up:end",
                   With(ThreeVertices(), 3, Corner({300, 300}))},
        ScriptCase{"first_vertex_of_an_empty_path",
                   OverlayPath{},
                   kOne,
                   {{Pen::kDown, -5, 7}, {Pen::kUp, -5, 7}},
                   "down:begin(Add path vertex) write[0] +count | up:end",
                   With(OverlayPath{}, 0, Corner({-5, 7}))},
        // Wiggles of a click keep the corner; a drag past 3 screen pixels pulls the handles out,
        // the incoming one mirrored, in the same undo step as the addition.
        ScriptCase{"drag_after_adding_pulls_mirrored_handles",
                   ThreeVertices(),
                   kOne,
                   {{Pen::kDown, 300, 300}, {Pen::kMotion, 302, 301}, {Pen::kMotion, 310, 320}, {Pen::kUp, 310, 320}},
                   "down:begin(Add path vertex) write[3] +count | motion: | motion:write[3] | up:end",
                   With(ThreeVertices(), 3, V({300, 300}, {290, 280}, {310, 320}))},
        ScriptCase{"wiggle_after_adding_keeps_a_corner",
                   ThreeVertices(),
                   Point{2, 2},
                   {{Pen::kDown, 300, 300}, {Pen::kMotion, 304, 302}, {Pen::kUp, 304, 302}},
                   "down:begin(Add path vertex) write[3] +count | motion: | up:end",
                   With(ThreeVertices(), 3, Corner({300, 300}))},
        ScriptCase{"the_32nd_vertex_is_added",
                   Corners(31),
                   kOne,
                   {{Pen::kDown, 0, 0}, {Pen::kUp, 0, 0}},
                   "down:begin(Add path vertex) write[31] +count | up:end",
                   With(Corners(31), 31, Corner({0, 0}))},
        // At the cap a press on empty space is left to the host; dragging still works.
        ScriptCase{"no_33rd_vertex",
                   Corners(32),
                   kOne,
                   {{Pen::kDown, 0, 0}, {Pen::kMotion, 5, 5}, {Pen::kUp, 5, 5}},
                   "down:pass | motion:pass | up:pass",
                   Corners(32)},
        ScriptCase{"vertex_of_a_full_path_still_drags",
                   Corners(32),
                   kOne,
                   {{Pen::kDown, 310, 500}, {Pen::kUp, 311, 502}},
                   "down: | up:begin(Move path vertex) write[31] end",
                   With(Corners(32), 31, Corner({311, 502}))},
        ScriptCase{"motion_without_press_passes",
                   ThreeVertices(),
                   kOne,
                   {{Pen::kMotion, 100, 100}, {Pen::kUp, 100, 100}},
                   "motion:pass | up:pass",
                   ThreeVertices()},
        // Focus lost mid-drag closes the step; the next motion belongs to no drag.
        ScriptCase{"losing_focus_ends_the_drag",
                   ThreeVertices(),
                   kOne,
                   {{Pen::kDown, 100, 100}, {Pen::kMotion, 90, 90}, {Pen::kLoseFocus}, {Pen::kMotion, 0, 0}},
                   "down: | motion:begin(Move path vertex) write[1] | focus:end | motion:pass",
                   With(ThreeVertices(), 1, V({90, 90}, {70, 90}, {110, 90}))},
        // A second press before the release changes nothing and the first drag goes on.
        ScriptCase{"press_during_a_drag_changes_nothing",
                   ThreeVertices(),
                   kOne,
                   {{Pen::kDown, 200, 0}, {Pen::kDown, 400, 400}, {Pen::kUp, 200, 10}},
                   "down: | down: | up:begin(Move path vertex) write[2] end",
                   With(ThreeVertices(), 2, Corner({200, 10}))}),
    [](const testing::TestParamInfo<ScriptCase>& info) { return std::string(info.param.name); });

// ---- Picking -------------------------------------------------------------------------------------

struct PickCase {
  const char* name;
  OverlayPath path;
  Point pen;
  Point scale;  // canonical units per screen pixel
  // The expected pick: the part grabbed and its vertex's index, or kNone with index -1 when
  // nothing is within reach.
  GrabPart part;
  int index;
};

void PrintTo(const PickCase& c, std::ostream* os) { *os << c.name; }

class Picking : public testing::TestWithParam<PickCase> {};

// Each axis's distance is divided by that axis's scale before the six-pixel reach is applied, and
// exactly six still grabs: (106,100) is 6 pixels from the corner and grabs, while (106.01,100)
// does not.
TEST_P(Picking, TakesTheNearestPartWithinSixScreenPixels) {
  const PickCase& c = GetParam();
  const Pick pick = PickAt(c.path, c.pen, c.scale);
  EXPECT_EQ(pick.part, c.part);
  EXPECT_EQ(pick.index, c.index);
}

// A single corner at (100,100), the target of the distance cases below.
OverlayPath OneCorner() { return {{Corner({100, 100})}, false, false}; }

// On the diagonal, (104,104) is 4√2 ≈ 5.66 pixels away and grabs, while (104.5,104.5) is about
// 6.36 and misses. Zoomed in, 3 units are 12 pixels. (84,100) is 4 from vertex 1's in handle at
// (80,100) but 16 from the vertex. (118,103) is about 3.6 from the out handle at (120,100). A tie
// goes to the vertex over a handle, and to the later vertex over an earlier one.
INSTANTIATE_TEST_SUITE_P(
    Editor, Picking,
    testing::Values(
        PickCase{"at_six_pixels", OneCorner(), {106, 100}, {1, 1}, GrabPart::kVertex, 0},
        PickCase{"beyond_six_pixels", OneCorner(), {106.01, 100}, {1, 1}, GrabPart::kNone, -1},
        PickCase{"diagonal_inside", OneCorner(), {104, 104}, {1, 1}, GrabPart::kVertex, 0},
        PickCase{"diagonal_outside", OneCorner(), {104.5, 104.5}, {1, 1}, GrabPart::kNone, -1},
        // Zoomed out four times: 20 canonical units are 5 screen pixels.
        PickCase{"zoomed_out_reaches_further", OneCorner(), {120, 100}, {4, 4}, GrabPart::kVertex, 0},
        PickCase{"zoomed_in_reaches_less", OneCorner(), {103, 100}, {0.25, 0.25}, GrabPart::kNone, -1},
        // A non-square pixel scale: 11 units are 5.5 pixels across but 11 pixels up.
        PickCase{"wide_pixels_across", OneCorner(), {111, 100}, {2, 1}, GrabPart::kVertex, 0},
        PickCase{"wide_pixels_up", OneCorner(), {100, 111}, {2, 1}, GrabPart::kNone, -1},
        // Both within reach: the handle 2 pixels away, its vertex 6.
        PickCase{"nearer_handle_wins", {{V({0, 0}, {0, 0}, {8, 0})}, false, false}, {6, 0}, {1, 1}, GrabPart::kOut, 0},
        PickCase{"in_handle", ThreeVertices(), {84, 100}, {1, 1}, GrabPart::kIn, 1},
        PickCase{"vertex_wins_a_tie_with_a_handle",
                 {{V({0, 0}, {0, 0}, {10, 0})}, false, false},
                 {5, 0},
                 {1, 1},
                 GrabPart::kVertex,
                 0},
        PickCase{"later_vertex_wins_a_tie",
                 {{Corner({0, 0}), Corner({10, 0})}, false, false},
                 {5, 0},
                 {1, 1},
                 GrabPart::kVertex,
                 1},
        PickCase{"out_handle", ThreeVertices(), {118, 103}, {1, 1}, GrabPart::kOut, 1}),
    [](const testing::TestParamInfo<PickCase>& info) { return std::string(info.param.name); });

// ---- Drawing -------------------------------------------------------------------------------------

// The cubic by repeated halving of the control polygon's legs (de Casteljau), not by its weights.
Point DeCasteljau(Point p0, Point p1, Point p2, Point p3, double t) {
  // The same t splits the three legs, then the two legs between those points, then the last one.
  // For the arch at t = 0.5 this gives (15,30), (45,60) and (75,30), then (30,45) and (60,45),
  // then (45,45).
  auto lerp = [t](Point a, Point b) { return Point{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}; };
  const Point a = lerp(p0, p1), b = lerp(p1, p2), c = lerp(p2, p3);
  const Point d = lerp(a, b), e = lerp(b, c);
  return lerp(d, e);
}

// Both coordinates must agree to within 1e-9 canonical units, so the sampled points must lie on
// this very cubic.
void ExpectNear(Point got, Point want, const std::string& what) {
  EXPECT_NEAR(got.x, want.x, 1e-9) << what;
  EXPECT_NEAR(got.y, want.y, 1e-9) << what;
}

// An arch: (0,0) leaving up-right to (30,60), arriving at (90,0) from (60,60). Its middle is
// (45,45), heading straight right.
OverlayPath Arch(bool reversed = false) {
  // Vertex 0's in handle and vertex 1's out handle lie on their vertices, so only two handles are
  // pulled out. The reversed flag turns the way the arrow points.
  return {{V({0, 0}, {0, 0}, {30, 60}), V({90, 0}, {60, 60}, {90, 0})}, false, reversed};
}

// The kinds in drawing order, for checking the sequence apart from the geometry.
std::vector<PrimitiveKind> Kinds(const std::vector<DrawPrimitive>& list) {
  std::vector<PrimitiveKind> kinds;
  for (const DrawPrimitive& p : list) kinds.push_back(p.kind);
  return kinds;
}

// Returns the nth primitive (counting from 0) that has this kind and colour, or nullptr. nth
// counts down only on matches, so primitives of other kinds or colours do not use it up.
const DrawPrimitive* Find(const std::vector<DrawPrimitive>& list, PrimitiveKind kind, Colour colour, int nth = 0) {
  for (const DrawPrimitive& p : list) {
    if (p.kind == kind && p.colour == colour && nth-- == 0) return &p;
  }
  return nullptr;
}

// The expected order: the path's shadow and line, the one segment's arrow, and the handle lines.
// Then a filled disc and a ring for each of the two pulled handles, and a filled square and its
// outline for each vertex. Last comes a shadow, then a label, for each end.
TEST(OverlayDrawing, ArchInOrderPathArrowsHandlesVerticesLabels) {
  using K = PrimitiveKind;
  const auto list = DrawOverlay(Arch(), {1, 1});
  EXPECT_EQ(Kinds(list), (std::vector<K>{K::kLineStrip, K::kLineStrip, K::kPolygon, K::kLines, K::kPolygon, K::kEllipse,
                                         K::kPolygon, K::kEllipse, K::kRectangle, K::kLineLoop, K::kRectangle,
                                         K::kLineLoop, K::kText, K::kText, K::kText, K::kText}));
}

// With t = k/32 for k = 0..32, the 33 points include both ends. The shadow is the same points
// drawn wider and earlier, so the white line lies on top of it.
TEST(OverlayDrawing, PathIsTheCubicSampledThirtyTwoTimesUnderItsShadow) {
  const auto list = DrawOverlay(Arch(), {1, 1});
  const DrawPrimitive* shadow = Find(list, PrimitiveKind::kLineStrip, Colour{0, 0, 0, 0.55f});
  const DrawPrimitive* line = Find(list, PrimitiveKind::kLineStrip, Colour{1, 1, 1, 1});
  ASSERT_TRUE(shadow && line);
  // Subtracting the list's start gives each primitive's index, and the shadow's must be the
  // smaller.
  EXPECT_LT(shadow - list.data(), line - list.data());
  EXPECT_EQ(shadow->line_width, 4.0f);
  EXPECT_EQ(line->line_width, 1.5f);
  ASSERT_EQ(line->points.size(), 33u);
  for (int k = 0; k <= 32; ++k) {
    const Point want = DeCasteljau({0, 0}, {30, 60}, {60, 60}, {90, 0}, k / 32.0);
    ExpectNear(line->points[k], want, "t = " + std::to_string(k) + "/32");
    ExpectNear(shadow->points[k], want, "shadow t = " + std::to_string(k) + "/32");
  }
}

// Three closed vertices make three segments. Their shared ends are not repeated, which gives 1 + 3
// × 32 points, and the closing segment starts at index 64.
TEST(OverlayDrawing, ClosedPathRunsBackToItsFirstVertexByItsInHandle) {
  const OverlayPath path{
      {V({0, 0}, {-10, 10}, {10, 0}), Corner({100, 0}), V({50, 80}, {60, 70}, {40, 70})}, true, false};
  const auto list = DrawOverlay(path, {1, 1});
  const DrawPrimitive* line = Find(list, PrimitiveKind::kLineStrip, Colour{1, 1, 1, 1});
  ASSERT_TRUE(line);
  ASSERT_EQ(line->points.size(), 1u + 3 * 32);
  for (int k = 0; k <= 32; ++k) {
    const double t = k / 32.0;
    ExpectNear(line->points[k], DeCasteljau({0, 0}, {10, 0}, {100, 0}, {100, 0}, t), "first segment");
    // The closing segment runs from vertex 2 through its out handle (40,70) and vertex 0's in
    // handle (-10,10) back to (0,0).
    ExpectNear(line->points[64 + k], DeCasteljau({50, 80}, {40, 70}, {-10, 10}, {0, 0}, t), "closing segment");
  }
  int arrows = 0;
  // One arrow per segment. Arrows are counted by the arrow colour among polygons, so handle discs
  // are not counted.
  for (const DrawPrimitive& p : list) arrows += p.kind == PrimitiveKind::kPolygon && p.colour == overlay_style::kArrow;
  EXPECT_EQ(arrows, 3);
}

// The arrow in screen pixels: its tip 0.6 x 7 ahead of the segment's middle, its back corners 7
// behind and 0.6 x 7 to either side.
struct ArrowCase {
  const char* name;
  bool reversed;
  Point scale;
  // The expected corners in canonical units. Going forward at scale (1,1), the middle (45,45)
  // gives a tip at 45 + 4.2 = 49.2 and a back at x = 45 − 7 = 38, with sides at y = 45 ± 4.2, that
  // is 40.8 and 49.2.
  Point tip, back_a, back_b;
};

void PrintTo(const ArrowCase& c, std::ostream* os) { *os << c.name; }

class Arrows : public testing::TestWithParam<ArrowCase> {};

TEST_P(Arrows, PointTheWayTheSmearRuns) {
  const ArrowCase& c = GetParam();
  const auto list = DrawOverlay(Arch(c.reversed), c.scale);
  const DrawPrimitive* arrow = Find(list, PrimitiveKind::kPolygon, overlay_style::kArrow);
  ASSERT_TRUE(arrow);
  ASSERT_EQ(arrow->points.size(), 3u);
  ExpectNear(arrow->points[1], c.tip, "tip");
  // The back corners in either order.
  const bool straight = std::abs(arrow->points[0].y - c.back_a.y) < 1e-9;
  // If points[0] has back_a's y it is back_a; otherwise the two back corners come in the other
  // order. The tip is always the middle point.
  ExpectNear(arrow->points[straight ? 0 : 2], c.back_a, "back corner");
  ExpectNear(arrow->points[straight ? 2 : 0], c.back_b, "other back corner");
}

// Reversed, the tip is 4.2 to the left at 40.8 and the back is at 52. At scale (2, 0.5), lengths
// across double and lengths up halve: the tip is at 45 + 4.2 × 2 = 53.4, the back at 45 − 7 × 2 =
// 31, and the sides at 45 ± 4.2 × 0.5, that is 42.9 and 47.1.
INSTANTIATE_TEST_SUITE_P(OverlayDrawing, Arrows,
                         testing::Values(ArrowCase{"forward", false, {1, 1}, {49.2, 45}, {38, 40.8}, {38, 49.2}},
                                         ArrowCase{"reversed", true, {1, 1}, {40.8, 45}, {52, 40.8}, {52, 49.2}},
                                         // Two canonical units per pixel across, half a unit up.
                                         ArrowCase{"wide_pixels", false, {2, 0.5}, {53.4, 45}, {31, 42.9}, {31, 47.1}}),
                         [](const testing::TestParamInfo<ArrowCase>& info) { return std::string(info.param.name); });

TEST(OverlayDrawing, MarksKeepTheirScreenSize) {
  // At this scale, 5 pixels are 10 units across but 2.5 units up. So the square's half-sides are
  // 10 and 2.5, and a 4-pixel radius is 8 units across and 2 up.
  const Point scale{2, 0.5};
  const auto list = DrawOverlay(Arch(), scale);
  // Vertex 0 is a 10-pixel square: 20 units across, 5 up.
  const DrawPrimitive* square = Find(list, PrimitiveKind::kRectangle, overlay_style::kVertexFill);
  ASSERT_TRUE(square);
  ExpectNear(square->points[0], {-10, -2.5}, "low corner");
  ExpectNear(square->points[1], {10, 2.5}, "high corner");
  // Handles are 4-pixel rings; vertex 0's out handle is at (30, 60).
  const DrawPrimitive* ring = Find(list, PrimitiveKind::kEllipse, overlay_style::kHandleLine);
  ASSERT_TRUE(ring);
  ExpectNear(ring->points[0], {22, 58}, "ring box low");
  ExpectNear(ring->points[1], {38, 62}, "ring box high");
  const DrawPrimitive* disc = Find(list, PrimitiveKind::kPolygon, overlay_style::kHandleFill);
  ASSERT_TRUE(disc);
  // Each disc point, divided by the semi-axes 8 and 2, lies on the unit circle, so the disc has
  // the ring's screen radius.
  for (const Point& p : disc->points) EXPECT_NEAR(std::hypot((p.x - 30) / 8, (p.y - 60) / 2), 1, 1e-12);
}

TEST(OverlayDrawing, HandleLinesJoinEachVertexToItsPulledOutHandles) {
  const auto list = DrawOverlay(Arch(), {1, 1});
  // The handle lines come as one kLines primitive with two points per line: the vertex first, then
  // its handle.
  const DrawPrimitive* lines = Find(list, PrimitiveKind::kLines, overlay_style::kHandleLine);
  ASSERT_TRUE(lines);
  // The corner handles (vertex 0's in, vertex 1's out) lie on their vertices and are not drawn.
  ASSERT_EQ(lines->points.size(), 4u);
  ExpectNear(lines->points[0], {0, 0}, "");
  ExpectNear(lines->points[1], {30, 60}, "");
  ExpectNear(lines->points[2], {90, 0}, "");
  ExpectNear(lines->points[3], {60, 60}, "");
  // A path made only of corners gets no handle lines and no rings at all, not even empty
  // primitives.
  const auto corners = DrawOverlay(Corners(3), {1, 1});
  EXPECT_EQ(Find(corners, PrimitiveKind::kLines, overlay_style::kHandleLine), nullptr);
  EXPECT_EQ(Find(corners, PrimitiveKind::kEllipse, overlay_style::kHandleLine), nullptr);
}

// The ends as the controls name them: with Reverse off the last point is the start.
struct EndsCase {
  const char* name;
  OverlayPath path;
  // The index of the selected vertex, or -1 for none; it reaches DrawOverlay through OverlayView.
  int selected;
  std::vector<std::pair<std::string, Point>> labels;  // text and its vertex
  int green_vertex;                                   // filled in the start's colour
  int accent_vertex;                                  // filled in the selection's colour
};

void PrintTo(const EndsCase& c, std::ostream* os) { *os << c.name; }

class Ends : public testing::TestWithParam<EndsCase> {};

TEST_P(Ends, LabelledAsTheControlsNameThem) {
  const EndsCase& c = GetParam();
  const auto list = DrawOverlay(c.path, {1, 1}, OverlayView{c.selected});
  std::vector<std::pair<std::string, Point>> labels;
  for (size_t i = 0; i < list.size(); ++i) {
    const DrawPrimitive& p = list[i];
    if (p.kind != PrimitiveKind::kText) continue;
    // Each label has a black shadow one pixel right and down, drawn first.
    ASSERT_GE(i, 1u);
    // Shadows are skipped here and checked from the label that follows each one.
    if (p.colour == overlay_style::kLabelShadow) continue;
    const DrawPrimitive& shadow = list[i - 1];
    EXPECT_EQ(shadow.text, p.text);
    // One pixel right and one down at scale 1 is +1 in x and −1 in y, since canonical y runs up.
    ExpectNear(shadow.points[0], {p.points[0].x + 1, p.points[0].y - 1}, "shadow of " + p.text);
    EXPECT_EQ(p.alignment, kAlignLeft | kAlignBaseline);
    // Labels sit 9 pixels right of and 9 up from their vertex, so subtracting 9 recovers the
    // vertex at scale 1.
    labels.push_back({p.text, {p.points[0].x - 9, p.points[0].y - 9}});
  }
  ASSERT_EQ(labels.size(), c.labels.size());
  for (size_t i = 0; i < labels.size(); ++i) {
    EXPECT_EQ(labels[i].first, c.labels[i].first);
    ExpectNear(labels[i].second, c.labels[i].second, labels[i].first);
  }
  // Squares are counted in drawing order, which must be vertex order. When the selection falls on
  // the start vertex, the selection colour wins.
  int square = 0;
  for (const DrawPrimitive& p : list) {
    if (p.kind != PrimitiveKind::kRectangle) continue;
    const Colour want = square == c.accent_vertex  ? overlay_style::kSelected
                        : square == c.green_vertex ? overlay_style::kStart
                                                   : overlay_style::kVertexFill;
    EXPECT_TRUE(p.colour == want) << "vertex " << square;
    ++square;
  }
  // One square per vertex.
  EXPECT_EQ(square, static_cast<int>(c.path.vertices.size()));
}

// Three corners on a line. With Reverse off, the start is the last vertex, at (100,0).
OverlayPath Line3(bool closed, bool reversed) {
  return {{Corner({0, 0}), Corner({50, 0}), Corner({100, 0})}, closed, reversed};
}

// A closed path puts a single "Start / End" label on vertex 0 whatever Reverse says, and so does a
// one-vertex path. The start's colour always goes to the vertex that the Start label names.
INSTANTIATE_TEST_SUITE_P(
    OverlayDrawing, Ends,
    testing::Values(EndsCase{"open", Line3(false, false), -1, {{"Start", {100, 0}}, {"End", {0, 0}}}, 2, -1},
                    EndsCase{"open_reversed", Line3(false, true), -1, {{"Start", {0, 0}}, {"End", {100, 0}}}, 0, -1},
                    EndsCase{"closed", Line3(true, false), -1, {{"Start / End", {0, 0}}}, 0, -1},
                    EndsCase{"closed_reversed", Line3(true, true), -1, {{"Start / End", {0, 0}}}, 0, -1},
                    EndsCase{"one_vertex", {{Corner({7, 8})}, false, false}, -1, {{"Start / End", {7, 8}}}, 0, -1},
                    EndsCase{
                        "selected_over_start", Line3(false, false), 2, {{"Start", {100, 0}}, {"End", {0, 0}}}, 2, 2},
                    EndsCase{"selected_middle", Line3(false, false), 1, {{"Start", {100, 0}}, {"End", {0, 0}}}, 2, 1}),
    [](const testing::TestParamInfo<EndsCase>& info) { return std::string(info.param.name); });

// An empty path draws nothing. A single vertex, even in a closed path, has no segment, so it gets
// neither a path line nor an arrow.
TEST(OverlayDrawing, NothingForNoVerticesAndNoLineForOne) {
  EXPECT_TRUE(DrawOverlay(OverlayPath{}, {1, 1}).empty());
  const auto one = DrawOverlay({{Corner({7, 8})}, true, false}, {1, 1});
  for (const DrawPrimitive& p : one) {
    EXPECT_NE(p.kind, PrimitiveKind::kLineStrip);
    EXPECT_FALSE(p.kind == PrimitiveKind::kPolygon && p.colour == overlay_style::kArrow);
  }
}

// Two coincident corners give a segment of zero length, which has no direction. No arrow is drawn,
// and no NaN or infinity reaches any primitive's points.
TEST(OverlayDrawing, SegmentWithoutLengthGetsNoArrow) {
  const OverlayPath path{{Corner({5, 5}), Corner({5, 5})}, false, false};
  const auto list = DrawOverlay(path, {1, 1});
  EXPECT_EQ(Find(list, PrimitiveKind::kPolygon, overlay_style::kArrow), nullptr);
  for (const DrawPrimitive& p : list) {
    for (const Point& q : p.points) EXPECT_TRUE(std::isfinite(q.x) && std::isfinite(q.y));
  }
}

}  // namespace
}  // namespace smeartrace::ofx
