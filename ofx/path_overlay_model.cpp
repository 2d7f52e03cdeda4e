// The path editor's drawing and pen handling without any host: the primitives that show a path
// the way the browser playground shows it, and the pen state machine that edits it.
#include "path_overlay_model.h"

#include <cmath>
#include <numbers>
#include <utility>

namespace smeartrace::ofx {
namespace {

namespace style = overlay_style;

// A vector of screen pixels as canonical units.
Point Canonical(Point pixels, Point pixel_scale) { return {pixels.x * pixel_scale.x, pixels.y * pixel_scale.y}; }
Point Add(Point a, Point b) { return {a.x + b.x, a.y + b.y}; }
Point Sub(Point a, Point b) { return {a.x - b.x, a.y - b.y}; }

// Distance in screen pixels between two canonical points.
double PixelDistance(Point a, Point b, Point pixel_scale) {
  return std::hypot((a.x - b.x) / pixel_scale.x, (a.y - b.y) / pixel_scale.y);
}

DrawPrimitive Shape(PrimitiveKind kind, Colour colour, float width, std::vector<Point> points) {
  DrawPrimitive p;
  p.kind = kind;
  p.colour = colour;
  p.line_width = width;
  p.points = std::move(points);
  return p;
}

// The segments the engine sees: a closed path's last one runs back to vertex 0.
int SegmentCount(const OverlayPath& path) {
  const int n = static_cast<int>(path.vertices.size());
  return n < 2 ? 0 : path.closed ? n : n - 1;
}
std::pair<const PathVertex&, const PathVertex&> Segment(const OverlayPath& path, int i) {
  const int n = static_cast<int>(path.vertices.size());
  return {path.vertices[i], path.vertices[(i + 1) % n]};
}

void AddPathLine(const OverlayPath& path, std::vector<DrawPrimitive>& out) {
  const int segments = SegmentCount(path);
  if (segments == 0) return;
  std::vector<Point> points{path.vertices[0].position};
  for (int i = 0; i < segments; ++i) {
    const auto [a, b] = Segment(path, i);
    for (int k = 1; k <= style::kCurveSamples; ++k)
      points.push_back(SegmentPoint(a, b, k / double(style::kCurveSamples)));
  }
  out.push_back(Shape(PrimitiveKind::kLineStrip, style::kPathShadow, style::kShadowWidth, points));
  out.push_back(Shape(PrimitiveKind::kLineStrip, style::kPathLine, style::kLineWidth, std::move(points)));
}

// A filled arrow at the middle of each segment, pointing the way the smear runs (against the
// path when Reverse is on).
void AddArrows(const OverlayPath& path, Point pixel_scale, std::vector<DrawPrimitive>& out) {
  for (int i = 0; i < SegmentCount(path); ++i) {
    const auto [a, b] = Segment(path, i);
    const Point p0 = a.position, p1 = a.out, p2 = b.in, p3 = b.position;
    // The derivative at t = 1/2, or the chord where the handles cancel it.
    double dx = 0.75 * (p2.x + p3.x - p0.x - p1.x);
    double dy = 0.75 * (p2.y + p3.y - p0.y - p1.y);
    if (dx == 0 && dy == 0) {
      dx = p3.x - p0.x;
      dy = p3.y - p0.y;
    }
    if (dx == 0 && dy == 0) continue;
    if (path.reversed) {
      dx = -dx;
      dy = -dy;
    }
    // The arrow's shape is made in screen pixels, so it keeps its shape at any pixel aspect.
    const double sx = dx / pixel_scale.x, sy = dy / pixel_scale.y, length = std::hypot(sx, sy);
    const Point u{sx / length, sy / length}, v{-u.y, u.x};
    const Point mid = SegmentPoint(a, b, 0.5);
    const double s = style::kArrowSize;
    std::vector<Point> points;
    for (const auto& [along, across] : {std::pair{-s, -0.6 * s}, std::pair{0.6 * s, 0.0}, std::pair{-s, 0.6 * s}}) {
      points.push_back(Add(mid, Canonical({along * u.x + across * v.x, along * u.y + across * v.y}, pixel_scale)));
    }
    out.push_back(Shape(PrimitiveKind::kPolygon, style::kArrow, 1, std::move(points)));
  }
}

void AddHandles(const OverlayPath& path, Point pixel_scale, std::vector<DrawPrimitive>& out) {
  std::vector<Point> lines, handles;
  for (const PathVertex& v : path.vertices) {
    for (const Point h : {v.in, v.out}) {
      if (h == v.position) continue;
      lines.push_back(v.position);
      lines.push_back(h);
      handles.push_back(h);
    }
  }
  if (handles.empty()) return;
  out.push_back(Shape(PrimitiveKind::kLines, style::kHandleLine, style::kHandleLineWidth, std::move(lines)));
  const Point r = Canonical({style::kHandleRadius, style::kHandleRadius}, pixel_scale);
  for (const Point h : handles) {
    std::vector<Point> disc;
    for (int k = 0; k < style::kCircleSides; ++k) {
      const double angle = 2 * std::numbers::pi * k / style::kCircleSides;
      disc.push_back({h.x + r.x * std::cos(angle), h.y + r.y * std::sin(angle)});
    }
    out.push_back(Shape(PrimitiveKind::kPolygon, style::kHandleFill, 1, std::move(disc)));
    out.push_back(Shape(PrimitiveKind::kEllipse, style::kHandleLine, style::kHandleLineWidth, {Sub(h, r), Add(h, r)}));
  }
}

void AddVertices(const OverlayPath& path, Point pixel_scale, OverlayView view, std::vector<DrawPrimitive>& out) {
  const PathEnds ends = EndsOf(path);
  const Point half = Canonical({style::kVertexHalfSize, style::kVertexHalfSize}, pixel_scale);
  for (int i = 0; i < static_cast<int>(path.vertices.size()); ++i) {
    const Point p = path.vertices[i].position;
    const Point low = Sub(p, half), high = Add(p, half);
    const Colour fill = i == view.selected ? style::kSelected : i == ends.start ? style::kStart : style::kVertexFill;
    out.push_back(Shape(PrimitiveKind::kRectangle, fill, 1, {low, high}));
    out.push_back(Shape(PrimitiveKind::kLineLoop, style::kVertexOutline, style::kVertexOutlineWidth,
                        {low, {high.x, low.y}, high, {low.x, high.y}}));
  }
}

// A label right of and above a vertex, over a shadow one pixel right and down.
void AddLabel(Point at, const char* text, Colour colour, Point pixel_scale, std::vector<DrawPrimitive>& out) {
  const Point pos = Add(at, Canonical({style::kLabelOffset, style::kLabelOffset}, pixel_scale));
  for (const auto& [offset, c] : {std::pair{Point{1, -1}, style::kLabelShadow}, std::pair{Point{0, 0}, colour}}) {
    DrawPrimitive p = Shape(PrimitiveKind::kText, c, style::kLineWidth, {Add(pos, Canonical(offset, pixel_scale))});
    p.text = text;
    p.alignment = kAlignLeft | kAlignBaseline;
    out.push_back(std::move(p));
  }
}

void AddLabels(const OverlayPath& path, Point pixel_scale, std::vector<DrawPrimitive>& out) {
  const PathEnds ends = EndsOf(path);
  if (ends.start < 0) return;
  if (ends.start == ends.end) {
    AddLabel(path.vertices[ends.start].position, "Start / End", style::kStart, pixel_scale, out);
    return;
  }
  AddLabel(path.vertices[ends.start].position, "Start", style::kStart, pixel_scale, out);
  AddLabel(path.vertices[ends.end].position, "End", style::kEndLabel, pixel_scale, out);
}

// ---- Pen -------------------------------------------------------------------------------------

PenResult Unchanged(const OverlayPath& path, bool consumed) {
  PenResult r;
  r.consumed = consumed;
  r.path = path;
  return r;
}

// The grabbed part moved to follow `pen`: the new path, and the undo step opened on the first write.
PenResult Follow(PenState& state, const OverlayPath& path, Point pen, Point pixel_scale) {
  PenResult r = Unchanged(path, true);
  if (state.index < 0 || state.index >= static_cast<int>(path.vertices.size())) return r;
  PathVertex v = path.vertices[state.index];
  const char* label = kMoveHandleLabel;
  switch (state.part) {
    case GrabPart::kVertex:
      if (state.added) {
        if (!state.pulling && PixelDistance(pen, state.down_at, pixel_scale) < kPullThresholdPixels) return r;
        state.pulling = true;
        v.out = pen;
        v.in = {2 * v.position.x - pen.x, 2 * v.position.y - pen.y};
      } else {
        const Point d = Sub(pen, state.down_at);
        v = {Add(state.start.position, d), Add(state.start.in, d), Add(state.start.out, d)};
        label = kMoveVertexLabel;
      }
      break;
    case GrabPart::kIn: v.in = pen; break;
    case GrabPart::kOut: v.out = pen; break;
    case GrabPart::kNone: return r;
  }
  if (v == path.vertices[state.index]) return r;
  r.path.vertices[state.index] = v;
  r.changed_vertices = {state.index};
  r.redraw = true;
  if (!state.bracket_open) {
    r.begin_edit = true;
    r.edit_label = label;
    state.bracket_open = true;
  }
  return r;
}

// The press is over: close its undo step and let go.
void Release(PenState& state, PenResult& r) {
  r.end_edit = state.bracket_open;
  r.redraw = true;
  const int selected = state.selected;
  state = PenState{};
  state.selected = selected;
}

}  // namespace

Point SegmentPoint(const PathVertex& a, const PathVertex& b, double t) {
  const double mt = 1 - t;
  const double w0 = mt * mt * mt, w1 = 3 * mt * mt * t, w2 = 3 * mt * t * t, w3 = t * t * t;
  return {w0 * a.position.x + w1 * a.out.x + w2 * b.in.x + w3 * b.position.x,
          w0 * a.position.y + w1 * a.out.y + w2 * b.in.y + w3 * b.position.y};
}

PathEnds EndsOf(const OverlayPath& path) {
  const int n = static_cast<int>(path.vertices.size());
  if (n == 0) return {};
  if (path.closed) return {0, 0};
  // The engine ramps from End Blur at the first point to Start Blur at the last; Reverse turns both.
  return path.reversed ? PathEnds{0, n - 1} : PathEnds{n - 1, 0};
}

std::vector<DrawPrimitive> DrawOverlay(const OverlayPath& path, Point pixel_scale, OverlayView view) {
  std::vector<DrawPrimitive> out;
  AddPathLine(path, out);
  AddArrows(path, pixel_scale, out);
  AddHandles(path, pixel_scale, out);
  AddVertices(path, pixel_scale, view, out);
  AddLabels(path, pixel_scale, out);
  return out;
}

Pick PickAt(const OverlayPath& path, Point pen, Point pixel_scale) {
  Pick best;
  double best_distance = kPickRadiusPixels;
  // Later-drawn parts win a tie, and vertices are drawn over handles.
  auto consider = [&](Point at, GrabPart part, int index) {
    const double d = PixelDistance(pen, at, pixel_scale);
    if (d <= best_distance) {
      best = {part, index};
      best_distance = d;
    }
  };
  for (int i = 0; i < static_cast<int>(path.vertices.size()); ++i) {
    const PathVertex& v = path.vertices[i];
    if (v.in != v.position) consider(v.in, GrabPart::kIn, i);
    if (v.out != v.position) consider(v.out, GrabPart::kOut, i);
  }
  for (int i = 0; i < static_cast<int>(path.vertices.size()); ++i)
    consider(path.vertices[i].position, GrabPart::kVertex, i);
  return best;
}

PenResult PenDown(PenState& state, const OverlayPath& path, Point pen, Point pixel_scale, int max_vertices) {
  // A press while one is still held (its release never came) changes nothing.
  if (state.part != GrabPart::kNone) return Unchanged(path, true);
  const Pick pick = PickAt(path, pen, pixel_scale);
  if (pick.part != GrabPart::kNone) {
    state.part = pick.part;
    state.index = pick.index;
    state.down_at = pen;
    state.start = path.vertices[pick.index];
    state.selected = pick.index;
    PenResult r = Unchanged(path, true);
    r.redraw = true;
    return r;
  }
  const int n = static_cast<int>(path.vertices.size());
  if (n >= max_vertices) return Unchanged(path, false);
  PenResult r = Unchanged(path, true);
  r.path.vertices.push_back(Corner(pen));
  r.changed_vertices = {n};
  r.count_changed = true;
  r.added_vertex = true;
  r.begin_edit = true;
  r.edit_label = kAddVertexLabel;
  r.redraw = true;
  state.part = GrabPart::kVertex;
  state.index = n;
  state.added = true;
  state.bracket_open = true;
  state.down_at = pen;
  state.start = r.path.vertices[n];
  state.selected = n;
  return r;
}

PenResult PenMotion(PenState& state, const OverlayPath& path, Point pen, Point pixel_scale) {
  if (state.part == GrabPart::kNone) return Unchanged(path, false);
  return Follow(state, path, pen, pixel_scale);
}

PenResult PenUp(PenState& state, const OverlayPath& path, Point pen, Point pixel_scale) {
  if (state.part == GrabPart::kNone) return Unchanged(path, false);
  // The release position counts as a last motion: hosts need not send one there.
  PenResult r = Follow(state, path, pen, pixel_scale);
  Release(state, r);
  return r;
}

PenResult LoseFocus(PenState& state, const OverlayPath& path) {
  PenResult r = Unchanged(path, state.part != GrabPart::kNone);
  if (state.part != GrabPart::kNone) Release(state, r);
  return r;
}

}  // namespace smeartrace::ofx
