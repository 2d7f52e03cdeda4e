// The overlay picture for the README: the demo path's primitives rasterised over the demo picture
// (soft-edged thick lines by distance to each segment, filled shapes by supersampling), and the
// primitives' text description the picture is checked by.
#include "overlay_picture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "demo_scene.h"
#include "stroke_font.h"

namespace smeartrace::ofx::picture {
namespace {

// A picture-sized coverage mask, touched only inside a box.
struct Coverage {
  int width, height;
  std::vector<float> value;
  int x0, y0, x1, y1;  // the box touched, inclusive
  // The touched box starts inverted (x0 = width, x1 = -1), so for an untouched mask Rasterise's
  // blend loops run zero times.
  Coverage(int w, int h) : width(w), height(h), value(size_t(w) * h, 0), x0(w), y0(h), x1(-1), y1(-1) {}
  void Max(int x, int y, float c) {
    // Pixels outside the picture and non-positive coverage are ignored. Within one primitive the
    // larger coverage wins, so overlapping segments never add up past one.
    if (x < 0 || y < 0 || x >= width || y >= height || c <= 0) return;
    float& v = value[size_t(y) * width + x];
    v = std::max(v, std::min(c, 1.0f));
    x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
  }
};

// Gives the distance from p to the nearest point of segment ab by clamping the projection
// parameter to the ends. Example: a (0,0), b (2,0), p (3,1) gives t 1.5, clamped to 1, so the
// distance is 1. A zero-length segment is measured to a.
double SegmentDistance(Point p, Point a, Point b) {
  const double dx = b.x - a.x, dy = b.y - a.y, length2 = dx * dx + dy * dy;
  double t = length2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / length2 : 0;
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

void Stroke(Coverage& c, Point a, Point b, float width) {
  // Coverage ramps from 1 to 0 across one pixel around the half width. For width 2, half is 1: a
  // pixel centre at distance 0.5 gets 1, at distance 1 gets 0.5, and at 1.5 gets 0. Widths under 1
  // are drawn as 1.
  const double half = std::max(width, 1.0f) / 2;
  // The scanned box is padded by half the width plus one pixel, so every pixel with positive
  // coverage is visited.
  const int xa = int(std::floor(std::min(a.x, b.x) - half - 1)), xb = int(std::ceil(std::max(a.x, b.x) + half + 1));
  const int ya = int(std::floor(std::min(a.y, b.y) - half - 1)), yb = int(std::ceil(std::max(a.y, b.y) + half + 1));
  for (int y = std::max(ya, 0); y <= std::min(yb, c.height - 1); ++y) {
    for (int x = std::max(xa, 0); x <= std::min(xb, c.width - 1); ++x) {
      c.Max(x, y, float(half + 0.5 - SegmentDistance({x + 0.5, y + 0.5}, a, b)));
    }
  }
}

// Even-odd ray cast to the right of p. The division runs only when the edge straddles p.y, so
// horizontal edges never divide by zero.
bool Inside(const std::vector<Point>& polygon, Point p) {
  bool in = false;
  for (size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
    const Point a = polygon[i], b = polygon[j];
    if ((a.y > p.y) != (b.y > p.y) && p.x < a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y)) in = !in;
  }
  return in;
}

// Each pixel in the polygon's bounding box takes 4×4 samples at sub-pixel centres; 8 inside out of
// 16 gives coverage 0.5.
void Fill(Coverage& c, const std::vector<Point>& polygon) {
  double lx = 1e300, ly = 1e300, hx = -1e300, hy = -1e300;
  for (const Point& p : polygon)
    lx = std::min(lx, p.x), ly = std::min(ly, p.y), hx = std::max(hx, p.x), hy = std::max(hy, p.y);
  for (int y = std::max(int(std::floor(ly)), 0); y <= std::min(int(std::ceil(hy)), c.height - 1); ++y) {
    for (int x = std::max(int(std::floor(lx)), 0); x <= std::min(int(std::ceil(hx)), c.width - 1); ++x) {
      int hits = 0;
      for (int sy = 0; sy < 4; ++sy) {
        for (int sx = 0; sx < 4; ++sx) hits += Inside(polygon, {x + (sx + 0.5) / 4, y + (sy + 0.5) / 4});
      }
      c.Max(x, y, hits / 16.0f);
    }
  }
}

// The closing stroke needs more than two points, so a two-point loop does not draw its one segment
// twice.
void StrokePolyline(Coverage& c, const std::vector<Point>& points, float width, bool closed) {
  for (size_t i = 0; i + 1 < points.size(); ++i) Stroke(c, points[i], points[i + 1], width);
  if (closed && points.size() > 2) Stroke(c, points.back(), points.front(), width);
}

const char* KindName(PrimitiveKind kind) {
  switch (kind) {
    case PrimitiveKind::kLines: return "lines";
    case PrimitiveKind::kLineStrip: return "line_strip";
    case PrimitiveKind::kLineLoop: return "line_loop";
    case PrimitiveKind::kRectangle: return "rectangle";
    case PrimitiveKind::kPolygon: return "polygon";
    case PrimitiveKind::kEllipse: return "ellipse";
    case PrimitiveKind::kText: return "text";
  }
  // Reached only for a value outside the listed kinds.
  return "?";
}

}  // namespace

OverlayPath DemoOverlayPath() {
  OverlayPath path;
  path.vertices = {
      {{70, 80}, {70, 80}, {150, 260}},
      {{320, 180}, {230, 90}, {410, 270}},
      {{570, 280}, {560, 150}, {570, 280}},
  };
  return path;
}

std::vector<DrawPrimitive> DemoPrimitives() { return DrawOverlay(DemoOverlayPath(), kDemoPixelScale); }

// Writes one line per primitive, with fixed precision for colour, width and points. Text
// primitives add their alignment and quoted text, appended outside the buffer so long labels are
// not cut.
std::string Describe(const std::vector<DrawPrimitive>& primitives) {
  std::string out;
  char buffer[160];
  for (const DrawPrimitive& p : primitives) {
    std::snprintf(buffer, sizeof buffer, "%s rgba %.4f %.4f %.4f %.4f width %.2f stipple %d", KindName(p.kind),
                  p.colour.r, p.colour.g, p.colour.b, p.colour.a, p.line_width, static_cast<int>(p.stipple));
    out += buffer;
    if (p.kind == PrimitiveKind::kText) {
      std::snprintf(buffer, sizeof buffer, " align %d \"", p.alignment);
      out += buffer + p.text + "\"";
    }
    out += " points";
    for (const Point& q : p.points) {
      std::snprintf(buffer, sizeof buffer, " %.3f,%.3f", q.x, q.y);
      out += buffer;
    }
    out += "\n";
  }
  return out;
}

void Rasterise(RgbPicture& picture, const std::vector<DrawPrimitive>& primitives, Point pixel_scale) {
  // Canonical to picture coordinates: pixel centres at +0.5, rows from the top.
  auto to_picture = [&](Point p) { return Point{p.x / pixel_scale.x, picture.height - p.y / pixel_scale.y}; };
  auto all = [&](const std::vector<Point>& points) {
    std::vector<Point> out;
    for (const Point& p : points) out.push_back(to_picture(p));
    return out;
  };
  for (const DrawPrimitive& p : primitives) {
    // Primitives without points are skipped, which also keeps p.points[0] valid for text below.
    if (p.points.empty()) continue;
    // Each primitive gets a fresh mask, so it blends once with its own colour and alpha.
    Coverage c(picture.width, picture.height);
    const std::vector<Point> q = all(p.points);
    switch (p.kind) {
      case PrimitiveKind::kLines:
        // Points are taken in pairs, and an odd last point is ignored.
        for (size_t i = 0; i + 1 < q.size(); i += 2) Stroke(c, q[i], q[i + 1], p.line_width);
        break;
      case PrimitiveKind::kLineStrip: StrokePolyline(c, q, p.line_width, false); break;
      case PrimitiveKind::kLineLoop: StrokePolyline(c, q, p.line_width, true); break;
      case PrimitiveKind::kPolygon: Fill(c, q); break;
      case PrimitiveKind::kRectangle:
        if (q.size() >= 2) Fill(c, {q[0], {q[1].x, q[0].y}, q[1], {q[0].x, q[1].y}});
        break;
      case PrimitiveKind::kEllipse:
        if (q.size() >= 2) {
          const Point m{(q[0].x + q[1].x) / 2, (q[0].y + q[1].y) / 2}, r{(q[1].x - q[0].x) / 2, (q[1].y - q[0].y) / 2};
          std::vector<Point> loop;
          // Places 64 points around the ellipse. When the flip makes r.y negative, the loop only
          // runs the other way round.
          for (int k = 0; k < 64; ++k) {
            const double a = 2 * std::numbers::pi * k / 64;
            loop.push_back({m.x + r.x * std::cos(a), m.y + r.y * std::sin(a)});
          }
          StrokePolyline(c, loop, p.line_width, true);
        }
        break;
      case PrimitiveKind::kText: {
        // Letters are laid out in canonical coordinates at the anchor and pixel scale, then mapped
        // like any other points; each pair is one stroke.
        const auto lines =
            all(StrokeTextLines(p.text, p.points[0], p.alignment, overlay_style::kLabelCapHeight, pixel_scale));
        for (size_t i = 0; i + 1 < lines.size(); i += 2) Stroke(c, lines[i], lines[i + 1], p.line_width);
        break;
      }
    }
    const float colour[3] = {p.colour.r * 255, p.colour.g * 255, p.colour.b * 255};
    for (int y = c.y0; y <= c.y1; ++y) {
      for (int x = c.x0; x <= c.x1; ++x) {
        // Source-over blend weighted by coverage times alpha. Example: a 0.5, channel 100 and
        // colour 255 give 177.5, rounded to 178.
        const float a = c.value[size_t(y) * c.width + x] * p.colour.a;
        unsigned char* px = &picture.rgb[(size_t(y) * picture.width + x) * 3];
        for (int k = 0; k < 3; ++k) px[k] = static_cast<unsigned char>(std::lround(px[k] * (1 - a) + colour[k] * a));
      }
    }
  }
}

RgbPicture DemoOverlayPicture() {
  const preview::ArgbImage demo = preview::DemoPicture();
  RgbPicture picture{demo.width, demo.height, std::vector<unsigned char>(size_t(demo.width) * demo.height * 3)};
  for (int y = 0; y < demo.height; ++y) {
    const unsigned char* row = demo.row(y);
    for (int x = 0; x < demo.width; ++x) {
      // Takes bytes 1 to 3 of each 4-byte demo pixel and drops byte 0.
      for (int k = 0; k < 3; ++k) picture.rgb[(size_t(y) * demo.width + x) * 3 + k] = row[x * 4 + 1 + k];
    }
  }
  Rasterise(picture, DemoPrimitives(), kDemoPixelScale);
  return picture;
}

}  // namespace smeartrace::ofx::picture
