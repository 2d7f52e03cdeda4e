// Exact nearest-sample search through a tree over runs of consecutive samples.
//
// Why the bounds are exact: rounding to nearest is monotone, so for pixel coordinates p in
// [lo, hi] and a sample coordinate s, fl(p - s) lies between fl(lo - s) and fl(hi - s), and the
// rounded square and the rounded sum are monotone in their operands. A lower bound built from
// the smallest gap and an upper bound from the largest, with the same float operations as the
// literal distance, therefore bracket that distance exactly, whatever the rounding.
#include "fast/nearest_sample_search.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "blur_thresholds.h"
#include "fast/chunks.h"
#include "fast/vector_loops.h"
#include "thread_pool.h"

namespace smeartrace::fast {

namespace {

constexpr int32_t kLeafSize = 8;

// Smallest |fl(p - s)| for p in [lo, hi] and s in [s_min, s_max].
float AxisGap(float lo, float hi, float s_min, float s_max) {
  if (s_max < lo) return lo - s_max;
  if (s_min > hi) return s_min - hi;  // |fl(hi - s)| = fl(s - hi): rounding is symmetric
  return 0.0f;
}

// Largest |fl(p - s)| for p in [lo, hi].
float AxisReach(float lo, float hi, float s) { return std::max(std::fabs(lo - s), std::fabs(hi - s)); }

// The literal expression's order: the y term first.
float SquaredSum(float gy, float gx) { return gy * gy + gx * gx; }

}  // namespace

SampleTree::SampleTree(std::span<const PathSample> samples) {
  for (size_t j = 0; j < samples.size(); ++j) {
    if (!std::isfinite(samples[j].x) || !std::isfinite(samples[j].y)) continue;
    x_.push_back(samples[j].x);
    y_.push_back(samples[j].y);
    index_.push_back(static_cast<int32_t>(j));
  }
  if (x_.empty()) return;
  nodes_.reserve(2 * (x_.size() / kLeafSize + 1));
  Build(0, static_cast<int32_t>(x_.size()));
}

int32_t SampleTree::Build(int32_t first, int32_t last) {
  const int32_t id = static_cast<int32_t>(nodes_.size());
  nodes_.push_back(Node{0, 0, 0, 0, first, last, -1, -1});
  if (last - first > kLeafSize) {
    // Split on a leaf boundary near the middle, so leaves stay runs of kLeafSize.
    const int32_t leaves = (last - first + kLeafSize - 1) / kLeafSize;
    const int32_t mid = first + (leaves / 2) * kLeafSize;
    const int32_t left = Build(first, mid);
    const int32_t right = Build(mid, last);
    const Node& l = nodes_[static_cast<size_t>(left)];
    const Node& r = nodes_[static_cast<size_t>(right)];
    nodes_[static_cast<size_t>(id)] = Node{std::min(l.x_min, r.x_min), std::min(l.y_min, r.y_min),
                                          std::max(l.x_max, r.x_max), std::max(l.y_max, r.y_max),
                                          first, last, left, right};
    return id;
  }
  Node& leaf = nodes_[static_cast<size_t>(id)];
  leaf.x_min = leaf.x_max = x_[static_cast<size_t>(first)];
  leaf.y_min = leaf.y_max = y_[static_cast<size_t>(first)];
  for (int32_t j = first + 1; j < last; ++j) {
    leaf.x_min = std::min(leaf.x_min, x_[static_cast<size_t>(j)]);
    leaf.x_max = std::max(leaf.x_max, x_[static_cast<size_t>(j)]);
    leaf.y_min = std::min(leaf.y_min, y_[static_cast<size_t>(j)]);
    leaf.y_max = std::max(leaf.y_max, y_[static_cast<size_t>(j)]);
  }
  return id;
}

int32_t SampleTree::TileCandidates(int32_t x0, int32_t y0, int32_t x1, int32_t y1, float* cx, float* cy,
                                   int32_t* ci, std::vector<int32_t>& scratch) const {
  if (nodes_.empty()) return 0;
  const float fx0 = static_cast<float>(x0), fx1 = static_cast<float>(x1);
  const float fy0 = static_cast<float>(y0), fy1 = static_cast<float>(y1);
  auto node_lower = [&](const Node& n) {
    return SquaredSum(AxisGap(fy0, fy1, n.y_min, n.y_max), AxisGap(fx0, fx1, n.x_min, n.x_max));
  };

  // Depth first, nearer child first, so the upper bound tightens early.
  float upper = kNoSampleNearer;  // where the literal search starts: a sample no nearer never wins
  int32_t stack[64];
  int32_t depth = 0;
  stack[depth++] = 0;
  scratch.clear();
  while (depth > 0) {
    const Node& node = nodes_[static_cast<size_t>(stack[--depth])];
    if (node_lower(node) > upper) continue;
    if (node.left < 0) {
      for (int32_t j = node.first; j < node.last; ++j) {
        const float sx = x_[static_cast<size_t>(j)], sy = y_[static_cast<size_t>(j)];
        upper = std::min(upper, SquaredSum(AxisReach(fy0, fy1, sy), AxisReach(fx0, fx1, sx)));
      }
      scratch.push_back(node.first);
      continue;
    }
    const Node& l = nodes_[static_cast<size_t>(node.left)];
    const Node& r = nodes_[static_cast<size_t>(node.right)];
    const bool left_first = node_lower(l) <= node_lower(r);
    stack[depth++] = left_first ? node.right : node.left;
    stack[depth++] = left_first ? node.left : node.right;
  }

  // Leaves in sample order, then every sample whose lower bound does not exceed the final upper bound.
  std::sort(scratch.begin(), scratch.end());
  int32_t count = 0;
  for (const int32_t first : scratch) {
    const int32_t last = std::min(first + kLeafSize, static_cast<int32_t>(x_.size()));
    for (int32_t j = first; j < last; ++j) {
      const float sx = x_[static_cast<size_t>(j)], sy = y_[static_cast<size_t>(j)];
      if (SquaredSum(AxisGap(fy0, fy1, sy, sy), AxisGap(fx0, fx1, sx, sx)) > upper) continue;
      cx[count] = sx;
      cy[count] = sy;
      ci[count] = index_[static_cast<size_t>(j)];
      ++count;
    }
  }
  return count;
}

namespace {

// Sample lists longer than the index type: only reachable with absurd paths, left to the literal
// search.
bool Indexable(std::span<const PathSample> samples) {
  return samples.size() <= static_cast<size_t>(std::numeric_limits<int32_t>::max());
}

}  // namespace

NearestSampleSearch::NearestSampleSearch(std::span<const PathSample> samples, int32_t width, int32_t threads)
    : samples_(samples),
      width_(width),
      indexed_(Indexable(samples)),
      tree_(indexed_ ? samples : std::span<const PathSample>{}),
      scratch_(static_cast<size_t>(std::max(threads, 1))) {
  const size_t kept = tree_.sample_count();
  for (Scratch& s : scratch_) {
    s.cx.resize(kept);
    s.cy.resize(kept);
    s.ci.resize(kept);
    s.leaves.reserve(kept / kLeafSize + 1);
    s.index.resize(static_cast<size_t>(kTileSize) * kTileSize);
  }
}

void NearestSampleSearch::FillRows(int32_t y_begin, int32_t y_end, const FieldRows& rows, const VectorLoops& loops,
                                   TaskRunner& pool) {
  if (width_ <= 0 || y_end <= y_begin) return;
  if (samples_.empty()) {  // no sample to take: every cell is zero
    RunInChunks(pool, y_end - y_begin, 1, [&](int32_t i, int32_t, int32_t) {
      std::fill_n(rows.dir_row(y_begin + i), width_, FieldDirection{0.0f, 0.0f});
      std::fill_n(rows.u_row(y_begin + i), width_, 0.0f);
    });
    return;
  }
  if (!indexed_) {
    for (int32_t y = y_begin; y < y_end; ++y) {
      BuildDirectionFieldRow(samples_, y, width_, rows.dir_row(y), rows.u_row(y));
    }
    return;
  }
  RunInChunks(pool, y_end - y_begin, kTileSize, [&](int32_t row_begin, int32_t row_end, int32_t slot) {
    Scratch& s = scratch_[static_cast<size_t>(slot)];
    const int32_t y0 = y_begin + row_begin;
    const int32_t height = row_end - row_begin;
    ForEachChunk(width_, kTileSize, [&](int32_t x0, int32_t x_end) {
      const int32_t cols = x_end - x0;
      const int32_t count = tree_.TileCandidates(x0, y0, x0 + cols - 1, y0 + height - 1, s.cx.data(), s.cy.data(),
                                                 s.ci.data(), s.leaves);
      const ScanTileArgs args{s.cx.data(), s.cy.data(), s.ci.data(), count, x0, y0, cols, height, s.index.data(),
                              kTileSize};
      loops.scan_tile(args);
      for (int32_t ty = 0; ty < height; ++ty) {
        FieldDirection* dir = rows.dir_row(y0 + ty) + x0;
        float* u = rows.u_row(y0 + ty) + x0;
        const int32_t* index = s.index.data() + static_cast<size_t>(ty) * kTileSize;
        for (int32_t tx = 0; tx < cols; ++tx) {
          const PathSample& nearest = samples_[static_cast<size_t>(index[tx])];
          dir[tx] = FieldDirection{nearest.dir_x, nearest.dir_y};
          u[tx] = nearest.u;
        }
      }
    });
  });
}

}  // namespace smeartrace::fast
