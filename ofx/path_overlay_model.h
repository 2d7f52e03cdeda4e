// The on-screen path editor of the OpenFX plug-in, free of any host: what to draw for a path (a
// list of drawing primitives in canonical coordinates) and what the pen does to it (a state
// machine from pen down, motion and up to new path values and undo brackets).
#pragma once

#include <string>
#include <vector>

namespace smeartrace::ofx {

// A point in canonical coordinates (+Y up), or a size in screen pixels where named so.
struct Point {
  double x = 0;
  double y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

// A vertex with its handles as absolute positions; a corner has both handles on itself.
struct PathVertex {
  Point position;
  Point in;
  Point out;
  friend bool operator==(const PathVertex&, const PathVertex&) = default;
};

inline PathVertex Corner(Point p) { return PathVertex{p, p, p}; }

// The path as the parameters hold it: a closed path's last segment runs back to vertex 0;
// `reversed` is the Reverse control, which turns the smear (and so the marks of its ends) round.
struct OverlayPath {
  std::vector<PathVertex> vertices;
  bool closed = false;
  bool reversed = false;
};

// ---- Drawing ---------------------------------------------------------------------------------

// The Draw suite's primitive kinds with their values there, and text.
enum class PrimitiveKind {
  kLines = 0,
  kLineStrip = 1,
  kLineLoop = 2,
  kRectangle = 3,
  kPolygon = 4,
  kEllipse = 5,
  kText = 6
};
// The Draw suite's line stipple patterns with their values there.
enum class Stipple { kSolid = 0, kDot = 1, kDash = 2, kAltDash = 3, kDotDash = 4 };
// The Draw suite's text alignment flags.
inline constexpr int kAlignLeft = 1;
inline constexpr int kAlignBaseline = 16;

struct Colour {
  float r = 1, g = 1, b = 1, a = 1;
  friend bool operator==(const Colour&, const Colour&) = default;
};

// One call of the Draw suite: colour, line width in screen pixels, stipple, then the primitive.
// Rectangle and Ellipse take two opposite corners; Text takes one point (where `alignment` puts
// the text) and `text`.
struct DrawPrimitive {
  PrimitiveKind kind = PrimitiveKind::kLines;
  Colour colour;
  float line_width = 1;
  Stipple stipple = Stipple::kSolid;
  std::vector<Point> points;
  std::string text;
  int alignment = 0;
};

// The look, after the browser playground's editor (sizes in screen pixels).
namespace overlay_style {
inline constexpr Colour kPathShadow{0, 0, 0, 0.55f};
inline constexpr Colour kPathLine{1, 1, 1, 1};
inline constexpr Colour kArrow{242 / 255.0f, 184 / 255.0f, 75 / 255.0f, 1};
inline constexpr Colour kHandleLine{143 / 255.0f, 211 / 255.0f, 255 / 255.0f, 1};
inline constexpr Colour kHandleFill{21 / 255.0f, 22 / 255.0f, 26 / 255.0f, 1};
inline constexpr Colour kVertexFill{1, 1, 1, 1};
inline constexpr Colour kVertexOutline{0, 0, 0, 1};
inline constexpr Colour kStart{111 / 255.0f, 224 / 255.0f, 138 / 255.0f, 1};
inline constexpr Colour kEndLabel{228 / 255.0f, 230 / 255.0f, 235 / 255.0f, 1};
inline constexpr Colour kSelected = kArrow;
inline constexpr Colour kLabelShadow{0, 0, 0, 1};
inline constexpr float kShadowWidth = 4;
inline constexpr float kLineWidth = 1.5f;
inline constexpr float kHandleLineWidth = 1;
inline constexpr float kVertexOutlineWidth = 1.5f;
inline constexpr double kArrowSize = 7;  // the arrow runs from -size to 0.6 size along the path
inline constexpr double kHandleRadius = 4;
inline constexpr double kVertexHalfSize = 5;
inline constexpr double kLabelOffset = 9;     // right of and above the vertex
inline constexpr double kLabelCapHeight = 9;  // capitals of the stroke letters where no host font draws
inline constexpr int kCurveSamples = 32;      // line-strip points per cubic segment
inline constexpr int kCircleSides = 16;       // the filled disc under a handle's ring
}  // namespace overlay_style

// What the overlay draws besides the path: the vertex the pen last took (highlighted), or -1.
struct OverlayView {
  int selected = -1;
};

// Everything to draw, in order (later over earlier). `pixel_scale` = canonical units per screen
// pixel in x and y, so marks keep their screen size at every zoom.
std::vector<DrawPrimitive> DrawOverlay(const OverlayPath& path, Point pixel_scale, OverlayView view = {});

// The point at t of the cubic from `a` (leaving by its out handle) to `b` (arriving by its in).
Point SegmentPoint(const PathVertex& a, const PathVertex& b, double t);

// Which vertices the controls call Start (Start Blur applies there) and End: with Reverse off the
// path's last point is the start. A closed path starts and ends at vertex 0. -1 for no vertices.
struct PathEnds {
  int start = -1;
  int end = -1;
};
PathEnds EndsOf(const OverlayPath& path);

// ---- Editing with the pen --------------------------------------------------------------------

// What the pen holds.
enum class GrabPart { kNone, kVertex, kIn, kOut };

// A pick reaches this many screen pixels from a vertex or a visible handle.
inline constexpr double kPickRadiusPixels = 6;
// A new vertex's handles follow the pen once it has moved this many screen pixels.
inline constexpr double kPullThresholdPixels = 3;

// The part of `path` under `pen` within the pick radius: the nearest, a vertex before a handle at
// the same distance. Handles lying on their vertex are not drawn and not picked.
struct Pick {
  GrabPart part = GrabPart::kNone;
  int index = -1;
};
Pick PickAt(const OverlayPath& path, Point pen, Point pixel_scale);

// The editor's state between pen events (one per interact instance).
struct PenState {
  GrabPart part = GrabPart::kNone;
  int index = -1;
  bool added = false;         // the grabbed vertex was added by this press
  bool pulling = false;       // ... and its handles follow the pen
  bool bracket_open = false;  // an undo step is open
  Point down_at;              // canonical pen position at the press
  PathVertex start;           // the grabbed vertex as it was at the press
  int selected = -1;          // highlighted vertex
};

// What a pen event asks of the plug-in, in this order: open an undo step named `edit_label`
// (paramEditBegin), write `path` (the vertices listed in `changed_vertices`, and the count when
// `count_changed`), close the step (paramEditEnd). `consumed` answers the host (OK or
// ReplyDefault); `redraw` asks for a new Draw.
struct PenResult {
  bool consumed = false;
  bool redraw = false;
  bool begin_edit = false;
  bool end_edit = false;
  bool added_vertex = false;
  bool count_changed = false;
  std::vector<int> changed_vertices;
  const char* edit_label = "";
  OverlayPath path;
};

inline constexpr const char* kAddVertexLabel = "Add path vertex";
inline constexpr const char* kMoveVertexLabel = "Move path vertex";
inline constexpr const char* kMoveHandleLabel = "Move path handle";

// `pen` is canonical; `pixel_scale` as for DrawOverlay. `path` is the path as the parameters hold
// it now. A press on a vertex or handle grabs it; a press elsewhere adds a corner at the end (while
// the path has fewer than `max_vertices`), whose handles a drag then pulls out (the outgoing one follows the
// pen, the incoming one mirrors it). Dragging a vertex moves its handles with it. One press is
// one undo step, opened by its first write.
PenResult PenDown(PenState& state, const OverlayPath& path, Point pen, Point pixel_scale, int max_vertices);
PenResult PenMotion(PenState& state, const OverlayPath& path, Point pen, Point pixel_scale);
PenResult PenUp(PenState& state, const OverlayPath& path, Point pen, Point pixel_scale);
// Focus leaves the overlay: a drag in progress ends here (its undo step closes).
PenResult LoseFocus(PenState& state, const OverlayPath& path);

}  // namespace smeartrace::ofx
