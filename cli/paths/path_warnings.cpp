// Whether a segment meets the image is decided on the exact cubic by halving it (de Casteljau)
// until each piece is wholly inside or wholly outside the image's box, so a long segment that
// crosses a small image between two tessellation samples still counts as inside.
#include "path_warnings.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "field_picture.h"
#include "path_cost.h"
#include "standard_error.h"

namespace smeartrace::cli {
namespace {

struct Point {
  double x, y;
};
using Cubic = std::array<Point, 4>;

struct Box {
  double left, top, right, bottom;
  bool Holds(const Point& p) const { return p.x >= left && p.x <= right && p.y >= top && p.y <= bottom; }
};

Point Mid(const Point& a, const Point& b) { return {a.x * 0.5 + b.x * 0.5, a.y * 0.5 + b.y * 0.5}; }

// Deep enough to separate any piece a double can tell apart. A curve that hugs the box's edge
// from just outside keeps many pieces undecided, so the pieces looked at are counted too. A piece
// still undecided at either limit is taken as meeting the box: the warning is never given for
// a path that might touch the image.
constexpr int kMostHalvings = 60;
constexpr int kMostPieces = 100000;

bool Meets(const Cubic& c, const Box& box, int depth, int& pieces_left) {
  if (box.Holds(c[0]) || box.Holds(c[3])) return true;
  // A cubic lies inside the hull of its control points.
  const auto [min_x, max_x] = std::minmax({c[0].x, c[1].x, c[2].x, c[3].x});
  const auto [min_y, max_y] = std::minmax({c[0].y, c[1].y, c[2].y, c[3].y});
  if (max_x < box.left || min_x > box.right || max_y < box.top || min_y > box.bottom) return false;
  if (depth == kMostHalvings || --pieces_left <= 0) return true;
  const Point ab = Mid(c[0], c[1]), bc = Mid(c[1], c[2]), cd = Mid(c[2], c[3]);
  const Point abc = Mid(ab, bc), bcd = Mid(bc, cd), middle = Mid(abc, bcd);
  return Meets({c[0], ab, abc, middle}, box, depth + 1, pieces_left) ||
         Meets({middle, bcd, cd, c[3]}, box, depth + 1, pieces_left);
}

bool MeetsImage(std::span<const PF_PathVertex> vertices, int32_t width, int32_t height) {
  const Box box{-0.5, -0.5, width - 0.5, height - 0.5};
  int pieces_left = kMostPieces;
  for (size_t i = 1; i < vertices.size(); ++i) {
    const PF_PathVertex& a = vertices[i - 1];
    const PF_PathVertex& b = vertices[i];
    const Cubic c{Point{a.x, a.y}, Point{a.tan_out_x, a.tan_out_y}, Point{b.tan_in_x, b.tan_in_y}, Point{b.x, b.y}};
    // Beyond finite numbers the halving tells nothing; say nothing either.
    if (!std::all_of(c.begin(), c.end(), [](const Point& p) { return std::isfinite(p.x) && std::isfinite(p.y); })) {
      return true;
    }
    if (Meets(c, box, 0, pieces_left)) return true;
  }
  return false;
}

// Every point and handle within 0 to 1 on an image larger than that: coordinates written as
// shares of the image's size rather than as its pixels.
bool LooksNormalised(std::span<const PF_PathVertex> vertices, int32_t width, int32_t height) {
  if (vertices.empty() || (width <= 2 && height <= 2)) return false;
  return std::all_of(vertices.begin(), vertices.end(), [](const PF_PathVertex& v) {
    const std::array<double, 6> coordinates = {v.x, v.y, v.tan_in_x, v.tan_in_y, v.tan_out_x, v.tan_out_y};
    return std::all_of(coordinates.begin(), coordinates.end(), [](double c) { return c >= 0.0 && c <= 1.0; });
  });
}

}  // namespace

std::vector<std::string> PathWarnings(std::span<const PF_PathVertex> vertices, int32_t width, int32_t height,
                                      const BlurSettings& settings) {
  std::vector<std::string> warnings;
  const size_t samples = RenderPathPoints(vertices, width, height, settings).size();
  if (samples == 0) {
    warnings.push_back("the path has zero length, so the render leaves the image unchanged");
  } else if (width > 0 && height > 0 && !MeetsImage(vertices, width, height)) {
    warnings.push_back("the path lies wholly outside the " + std::to_string(width) + " x " + std::to_string(height) +
                       " image (its coordinates are the image's pixels, rows from the top); every pixel is still "
                       "smeared along its nearest point");
  }
  if (samples > kSlowPathSampleCount) {
    warnings.push_back("the path's " + std::to_string(vertices.size()) + " vertices make " + std::to_string(samples) +
                       " path samples, so finding each pixel's nearest one makes the render slow: use fewer "
                       "vertices, or lower Samples with Dynamic Sampling on (fewer samples a segment)");
  }
  if (LooksNormalised(vertices, width, height)) {
    const std::string size = std::to_string(width) + " x " + std::to_string(height);
    warnings.push_back("every point of the path lies within 0 to 1 on the " + size +
                       " image: the path is probably in normalised coordinates, but they are the image's pixels "
                       "(scale the path by " + size + ")");
  }
  return warnings;
}

void PathWarningLog::Check(int frame, std::span<const PF_PathVertex> vertices, const BlurSettings& settings,
                           int32_t width, int32_t height) {
  const std::vector<std::string> warnings = PathWarnings(vertices, width, height, settings);
  std::lock_guard lock(mutex_);
  for (const std::string& warning : warnings) frames_[warning].push_back(frame);
}

void PathWarningLog::Print(size_t frame_count) const {
  std::lock_guard lock(mutex_);
  for (auto [warning, frames] : frames_) {
    std::string line = "smeartrace: warning: " + warning;
    if (frame_count > 1) {
      std::sort(frames.begin(), frames.end());
      line += frames.size() == 1 ? " (frame " + std::to_string(frames[0]) + ")"
                                 : " (" + std::to_string(frames.size()) + " of " + std::to_string(frame_count) +
                                       " frames, from frame " + std::to_string(frames[0]) + ")";
    }
    WriteStandardError(line + "\n");
  }
}

}  // namespace smeartrace::cli
