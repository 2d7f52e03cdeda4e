// The canonical <-> layer pixel mapping.
#include "path_mapping.h"

#include <cmath>

namespace smeartrace::ofx {
namespace {

struct Mapper {
  const PixelGrid& grid;
  // Worked example with scale_x 0.5, pixel_aspect 2 and left 10: X(100) = 100*0.5/2 - 10 = 15, and
  // CanonicalX(15) = 25*2/0.5 = 100. With top 540 and scale_y 0.5: Y(100) = 490, and
  // CanonicalY(490) = 100.
  double X(double x) const { return x * grid.scale_x / grid.pixel_aspect - grid.left; }
  double Y(double y) const { return grid.top - y * grid.scale_y; }
  double CanonicalX(double x) const { return (x + grid.left) * grid.pixel_aspect / grid.scale_x; }
  double CanonicalY(double y) const { return (grid.top - y) / grid.scale_y; }
};

}  // namespace

std::vector<PF_PathVertex> ToLayerPixels(const CanonicalPath& path, const PixelGrid& grid) {
  const Mapper map{grid};
  std::vector<PF_PathVertex> out;
  // The extra slot is for the repeated first vertex of a closed path.
  out.reserve(path.vertices.size() + 1);
  for (const CanonicalVertex& v : path.vertices) {
    out.push_back({map.X(v.position.x), map.Y(v.position.y), map.X(v.in.x), map.Y(v.in.y), map.X(v.out.x),
                   map.Y(v.out.y)});
  }
  // A closed path with a single vertex gets no repeat.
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
  // Only positions are compared, and exactly. Chains of two or fewer vertices stay open even when
  // their ends meet.
  if (vertices.size() >= 3 && vertices.front().x == vertices.back().x && vertices.front().y == vertices.back().y) {
    path.closed = true;
    // The repeated last vertex holds the handle entering the start, so it becomes the first
    // vertex's in handle before it is dropped.
    path.vertices.front().in = path.vertices.back().in;  // the closing segment's end handle
    path.vertices.pop_back();
  }
  return path;
}

// A NaN or infinity in any position or handle gives false. An empty path gives true.
bool IsFinite(const CanonicalPath& path) {
  for (const CanonicalVertex& v : path.vertices) {
    for (double c : {v.position.x, v.position.y, v.in.x, v.in.y, v.out.x, v.out.y})
      if (!std::isfinite(c)) return false;
  }
  return true;
}

}  // namespace smeartrace::ofx
