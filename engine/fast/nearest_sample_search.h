// The direction field by an exact spatial index. Pixels are taken in small tiles; each tile gets
// the few samples that can be nearest to any of its pixels, and its pixels are then scanned
// against those alone, with the literal distance expression, in sample order. Where the path is
// so dense that a tile would have too many, each pixel of the tile asks the index on its own.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "direction_field.h"
#include "fast/field_rows.h"
#include "fast/scan_loop.h"
#include "path_tessellation.h"

namespace smeartrace {
class TaskRunner;
}

namespace smeartrace::fast {

struct VectorLoops;

// Tiles are square, this many pixels a side (a multiple of every lane count).
inline constexpr int32_t kTileSize = 8;

// Samples in a leaf of the index: consecutive along the path.
inline constexpr int32_t kLeafSize = 8;

// A pixel's search looks at the samples of a node all at once, with the vector loop, instead of
// going down to its leaves, when the node holds at most kRunSamples samples or all its samples
// lie within a box whose diagonal is at most kRunBoxDiagonal pixels. On a dense path the samples
// nearest a pixel lie closer together than the float distance (and the float positions of the
// samples) can tell apart, and each of them must be looked at: going down the tree to them costs
// more than looking.
// (Measured with bench/dense_path_bench: 64 samples and half a pixel, from 12 to 100,000 vertices.)
inline constexpr int32_t kRunSamples = 64;
inline constexpr double kRunBoxDiagonal = 0.5;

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
  // Gives up, returning -1, once more than `leaf_limit` leaves could hold candidates: the
  // arrays need room for leaf_limit * kLeafSize entries only.
  int32_t TileCandidates(int32_t x0, int32_t y0, int32_t x1, int32_t y1, float* cx, float* cy, int32_t* ci,
                         std::vector<int32_t>& scratch, int32_t leaf_limit) const;

  // The sample the exhaustive search takes for pixel (x, y), as a position among the kept
  // samples: the nearest, the earliest among equals; -1 when none is nearer than the search's
  // start (the search then takes sample 0). `hint`, a kept position or -1, is a likely winner
  // such as a neighbour's: it only speeds the search up. `run` looks along runs of samples.
  int32_t Nearest(int32_t x, int32_t y, int32_t hint, NearestRunFn run) const;
  // Position in the full list of the kept sample `kept`.
  int32_t FullIndex(int32_t kept) const { return index_[static_cast<size_t>(kept)]; }

  size_t sample_count() const { return x_.size(); }

 private:
  struct Node {
    float x_min, y_min, x_max, y_max;
    int32_t first, last;   // runs [first, last) of the kept samples
    int32_t left, right;   // children, -1 for a leaf
    // A capsule around the run: every sample lies within `reach` of the segment from (ax, ay)
    // to (ax + ex, ay + ey), the run's first and last sample. Along a smooth path it is far
    // tighter than the box, which on a slanted run reaches out towards the pixel.
    float ax, ay, ex, ey, reach;
    double inverse_length2;  // 1 / (ex^2 + ey^2), 0 for a point
  };
  void SetCapsule(Node& node) const;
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
  // Leaves a tile may draw candidates from before its pixels are searched one by one instead:
  // beyond that, scanning the candidates costs more than a search per pixel.
  // (A candidate costs about a nanosecond per 16 pixels in the scan; a search per pixel about
  // 200 ns, measured with bench/dense_path_bench.)
  static constexpr int32_t kTileLeafLimit = 256;
  // A tile after one that had too many tries the candidates again only every this many tiles.
  static constexpr int32_t kRetryEvery = 4;

  void NearestEach(int32_t x0, int32_t y0, int32_t cols, int32_t rows, NearestRunFn run, int32_t* index) const;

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
