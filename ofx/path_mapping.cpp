// The canonical <-> layer pixel mapping and the path data writer.
#include "path_mapping.h"

#include <charconv>
#include <cmath>

namespace smeartrace::ofx {
namespace {

struct Mapper {
  const PixelGrid& grid;
  double X(double x) const { return x * grid.scale_x / grid.pixel_aspect - grid.left; }
  double Y(double y) const { return grid.top - y * grid.scale_y; }
  double CanonicalX(double x) const { return (x + grid.left) * grid.pixel_aspect / grid.scale_x; }
  double CanonicalY(double y) const { return (grid.top - y) / grid.scale_y; }
};

void Append(std::string& out, double value) {
  char text[32];
  const auto result = std::to_chars(text, text + sizeof text, value == 0.0 ? 0.0 : value);
  out.append(text, result.ptr);
}

}  // namespace

std::vector<PF_PathVertex> ToLayerPixels(const CanonicalPath& path, const PixelGrid& grid) {
  const Mapper map{grid};
  std::vector<PF_PathVertex> out;
  out.reserve(path.vertices.size() + 1);
  for (const CanonicalVertex& v : path.vertices) {
    out.push_back({map.X(v.position.x), map.Y(v.position.y), map.X(v.in.x), map.Y(v.in.y), map.X(v.out.x),
                   map.Y(v.out.y)});
  }
  if (path.closed && out.size() >= 2) out.push_back(out.front());
  return out;
}

CanonicalPath FromLayerPixels(const std::vector<PF_PathVertex>& vertices, const PixelGrid& grid) {
  const Mapper map{grid};
  CanonicalPath path;
  for (const PF_PathVertex& v : vertices) {
    path.vertices.push_back({{map.CanonicalX(v.x), map.CanonicalY(v.y)},
                             {map.CanonicalX(v.tan_in_x), map.CanonicalY(v.tan_in_y)},
                             {map.CanonicalX(v.tan_out_x), map.CanonicalY(v.tan_out_y)}});
  }
  if (vertices.size() >= 3 && vertices.front().x == vertices.back().x && vertices.front().y == vertices.back().y) {
    path.closed = true;
    path.vertices.front().in = path.vertices.back().in;  // the closing segment's end handle
    path.vertices.pop_back();
  }
  return path;
}

bool IsFinite(const CanonicalPath& path) {
  for (const CanonicalVertex& v : path.vertices) {
    for (double c : {v.position.x, v.position.y, v.in.x, v.in.y, v.out.x, v.out.y})
      if (!std::isfinite(c)) return false;
  }
  return true;
}

std::string WritePathData(const std::vector<PF_PathVertex>& vertices, bool closed) {
  std::string out;
  if (vertices.empty()) return out;
  const auto point = [&](double x, double y) {
    Append(out, x);
    out += ' ';
    Append(out, y);
  };
  out += "M ";
  point(vertices[0].x, vertices[0].y);
  const size_t count = vertices.size();
  const size_t segments = closed && count >= 2 ? count : count - 1;
  for (size_t i = 0; i < segments; ++i) {
    const PF_PathVertex& from = vertices[i];
    const PF_PathVertex& to = vertices[(i + 1) % count];
    out += " C ";
    point(from.tan_out_x, from.tan_out_y);
    out += ' ';
    point(to.tan_in_x, to.tan_in_y);
    out += ' ';
    point(to.x, to.y);
  }
  if (closed && count >= 2) out += " Z";
  return out;
}

}  // namespace smeartrace::ofx
