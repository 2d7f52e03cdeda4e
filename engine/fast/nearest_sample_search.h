// The direction field by an exact spatial index. Pixels are taken in small tiles; each tile gets
// the few samples that can be nearest to any of its pixels, and its pixels are then scanned
// against those alone, with the literal distance expression, in sample order.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "direction_field.h"
#include "fast/field_rows.h"
#include "path_tessellation.h"

namespace smeartrace {
class TaskRunner;
}

namespace smeartrace::fast {

struct VectorLoops;

// Tiles are square, this many pixels a side (a multiple of every lane count).
inline constexpr int32_t kTileSize = 8;

// A bounding-volume tree over runs of consecutive samples, in path order. Samples whose position
// is not finite are left out: their distance is NaN or infinite, and the literal search never
// takes them either.
class SampleTree {
 public:
  explicit SampleTree(std::span<const PathSample> samples);

  // Candidates of the tile [x0, x1] x [y0, y1], in sample order, into the three arrays (each
  // with room for every sample). Returns how many. Every sample that the exhaustive search can
  // pick for a pixel of the tile is among them; the bounds are computed with the same float
  // operations as the distance, so rounding can never hide one.
  int32_t TileCandidates(int32_t x0, int32_t y0, int32_t x1, int32_t y1, float* cx, float* cy, int32_t* ci,
                         std::vector<int32_t>& scratch) const;

  size_t sample_count() const { return x_.size(); }

 private:
  struct Node {
    float x_min, y_min, x_max, y_max;
    int32_t first, last;   // runs [first, last) of the kept samples
    int32_t left, right;   // children, -1 for a leaf
  };
  int32_t Build(int32_t first, int32_t last);

  std::vector<float> x_, y_;
  std::vector<int32_t> index_;  // position in the full list
  std::vector<Node> nodes_;
};

// Fills rows of the field, any rows at a time, each cell with its pixel's nearest sample as the
// exhaustive search finds it, or with zero when there is no sample. Made once per render, with
// scratch for each of the pool's threads.
class NearestSampleSearch {
 public:
  NearestSampleSearch(std::span<const PathSample> samples, int32_t width, int32_t threads);
  void FillRows(int32_t y_begin, int32_t y_end, const FieldRows& rows, const VectorLoops& loops, TaskRunner& pool);

 private:
  struct Scratch {
    std::vector<float> cx, cy;
    std::vector<int32_t> ci, leaves, index;
  };
  std::span<const PathSample> samples_;
  int32_t width_;
  bool indexed_;  // false beyond the index type's range: the literal search then fills the rows
  SampleTree tree_;
  std::vector<Scratch> scratch_;
};

}  // namespace smeartrace::fast
