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
#include "fast/lanes_scalar.h"
#include "fast/vector_loops.h"
#include "pixel_arithmetic.h"
#include "thread_pool.h"

namespace smeartrace::fast {

namespace {

// Smallest |fl(p - s)| for p in [lo, hi] and s in [s_min, s_max].
float AxisGap(float lo, float hi, float s_min, float s_max) {
  if (s_max < lo) return lo - s_max;
  if (s_min > hi) return s_min - hi;  // |fl(hi - s)| = fl(s - hi): rounding is symmetric
  return 0.0f;
}

// Distance from (px, py) to the segment from (ax, ay) to (ax + ex, ay + ey), in doubles.
double SegmentDistance(double px, double py, double ax, double ay, double ex, double ey) {
  const double qx = px - ax, qy = py - ay, len2 = ex * ex + ey * ey;
  const double t = len2 > 0.0 ? std::clamp((qx * ex + qy * ey) / len2, 0.0, 1.0) : 0.0;
  const double rx = qx - t * ex, ry = qy - t * ey;
  return std::sqrt(rx * rx + ry * ry);
}

// The larger, or NaN when either is: a bound over a value that is not a number is no bound.
double MaxOrNaN(double a, double b) { return std::isnan(a) || std::isnan(b) ? std::nan("") : std::max(a, b); }

// The capsule bounds are real geometry computed in doubles, not the literal float operations,
// so they carry margins: a relative one far above the doubles' rounding (2^-53 per operation),
// and an absolute one for the scale of the coordinates involved.
constexpr double kRelativeMargin = 1e-9;
constexpr double kAbsoluteMargin = 1e-9;
// The float distance is the real squared distance D^2 within 4 roundings of 2^-24 each (two
// differences, two squares, one sum; the differences' and squares' errors compound to under
// 4.01 * 2^-24 relative). A sample is surely beaten by `best` when D > sqrt(best) * (1 + this),
// since (1 + 2.5e-7)^2 * (1 - 4.01 * 2^-24) > 1.
constexpr double kFloatDistanceMargin = 2.5e-7;
// Below this real distance the float distance may underflow towards 0 (squares under 2^-126
// lose bits): a bound is never trusted to separate samples closer than it.
constexpr double kUnderflowDistance = 1e-18;

// Largest |fl(p - s)| for p in [lo, hi].
float AxisReach(float lo, float hi, float s) { return std::max(std::fabs(lo - s), std::fabs(hi - s)); }

// The literal distance, of gaps between a pixel and a sample or of bounds on them.
float SquaredSum(float gy, float gx) { return SquaredLengthLanes<ScalarLanes>(gy, gx); }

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
  nodes_.push_back(Node{0, 0, 0, 0, first, last, -1, -1, 0, 0, 0, 0, 0, 0});
  if (last - first > kLeafSize) {
    // Split on a leaf boundary near the middle, so leaves stay runs of kLeafSize.
    const int32_t leaves = (last - first + kLeafSize - 1) / kLeafSize;
    const int32_t mid = first + (leaves / 2) * kLeafSize;
    const int32_t left = Build(first, mid);
    const int32_t right = Build(mid, last);
    const Node& l = nodes_[static_cast<size_t>(left)];
    const Node& r = nodes_[static_cast<size_t>(right)];
    Node node{std::min(l.x_min, r.x_min), std::min(l.y_min, r.y_min), std::max(l.x_max, r.x_max),
              std::max(l.y_max, r.y_max), first, last, left, right, 0, 0, 0, 0, 0, 0};
    SetCapsule(node);
    nodes_[static_cast<size_t>(id)] = node;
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
  SetCapsule(leaf);
  return id;
}

// A leaf measures its samples; an inner node bounds its children's capsules: the distance to its
// segment is convex along a child's segment, so the child's farthest point from it is an end.
void SampleTree::SetCapsule(Node& node) const {
  const size_t a = static_cast<size_t>(node.first), b = static_cast<size_t>(node.last - 1);
  node.ax = x_[a];
  node.ay = y_[a];
  node.ex = x_[b] - x_[a];
  node.ey = y_[b] - y_[a];
  const double ax = node.ax, ay = node.ay, ex = node.ex, ey = node.ey;
  const double length2 = ex * ex + ey * ey;
  node.inverse_length2 = length2 > 0.0 ? 1.0 / length2 : 0.0;
  double r = 0.0;
  double scale = std::fabs(ax) + std::fabs(ay) + std::fabs(ex) + std::fabs(ey);
  if (node.left < 0) {
    for (size_t j = a; j <= b; ++j) r = MaxOrNaN(r, SegmentDistance(x_[j], y_[j], ax, ay, ex, ey));
  } else {
    for (const int32_t c : {node.left, node.right}) {
      const Node& child = nodes_[static_cast<size_t>(c)];
      const double cx = child.ax, cy = child.ay, cx2 = cx + double{child.ex}, cy2 = cy + double{child.ey};
      const double end = MaxOrNaN(SegmentDistance(cx, cy, ax, ay, ex, ey), SegmentDistance(cx2, cy2, ax, ay, ex, ey));
      r = MaxOrNaN(r, double{child.reach} + end);
      scale = std::max(scale, std::fabs(cx) + std::fabs(cy) + std::fabs(cx2) + std::fabs(cy2));
    }
  }
  // A measure that is not a finite number (ends beyond the float range) bounds nothing.
  const double reach = r * (1.0 + kRelativeMargin) + kAbsoluteMargin * (1.0 + scale);
  node.reach = std::isfinite(reach) && reach < std::numeric_limits<float>::max()
                   ? std::nextafter(static_cast<float>(reach), std::numeric_limits<float>::infinity())
                   : std::numeric_limits<float>::infinity();
}

int32_t SampleTree::TileCandidates(int32_t x0, int32_t y0, int32_t x1, int32_t y1, float* cx, float* cy,
                                   int32_t* ci, std::vector<int32_t>& scratch, int32_t leaf_limit) const {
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
      if (static_cast<int32_t>(scratch.size()) >= leaf_limit) return -1;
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

int32_t SampleTree::Nearest(int32_t x, int32_t y, int32_t hint, NearestRunFn run) const {
  if (nodes_.empty()) return -1;
  const float px = static_cast<float>(x), py = static_cast<float>(y);
  const double dx = px, dy = py, pixel_margin = kAbsoluteMargin * (1.0 + std::fabs(dx) + std::fabs(dy));
  // (best, best_j) only ever falls in the order of (distance, position). `beaten` is the real
  // distance beyond which a sample's float distance surely exceeds best.
  auto beaten_at = [](float d) { return std::sqrt(double{d}) * (1.0 + kFloatDistanceMargin) + kUnderflowDistance; };
  float best = kNoSampleNearer;
  int32_t best_j = -1;
  double beaten = beaten_at(best);
  // The samples [first, first + count) offered with the vector loop.
  auto look = [&](int32_t first, int32_t count) {
    NearestRunArgs along{x_.data(), y_.data(), first, count, px, py, best, best_j};
    run(along);
    if (along.best < best) beaten = beaten_at(along.best);
    best = along.best;
    best_j = along.best_j;
  };
  if (hint >= 0) look(hint, 1);
  // The squared real distance to the node's capsule segment, and whether the node may hold a
  // better sample: not surely beaten (beyond the segment by more than its reach, margins
  // included), and by the box's exact float bound below best, or equal to it with an earlier first
  // sample. (A rounded 1 / length^2 moves the nearest point of the segment by a relative 2^-52,
  // which moves its distance by a second-order amount far inside the margins.)
  auto capsule = [&](const Node& n) {
    const double qx = dx - double{n.ax}, qy = dy - double{n.ay}, ex = n.ex, ey = n.ey;
    const double t = std::clamp((qx * ex + qy * ey) * n.inverse_length2, 0.0, 1.0);
    const double rx = qx - t * ex, ry = qy - t * ey;
    return rx * rx + ry * ry;
  };
  auto may_hold_better = [&](double near2, const Node& n) {
    const double reach = beaten + double{n.reach} + pixel_margin;
    if (near2 > reach * reach) return false;
    const float bound = SquaredSum(AxisGap(py, py, n.y_min, n.y_max), AxisGap(px, px, n.x_min, n.x_max));
    return bound < best || (bound == best && n.first < best_j);
  };

  // Each node on the stack with its capsule bound, so none is computed twice.
  struct Pending {
    int32_t node;
    double near2;
  };
  Pending stack[64];
  int32_t depth = 0;
  stack[depth++] = Pending{0, capsule(nodes_[0])};
  while (depth > 0) {
    const Pending top = stack[--depth];
    const Node& node = nodes_[static_cast<size_t>(top.node)];
    if (!may_hold_better(top.near2, node)) continue;
    // The box's diagonal, not the run's chord: a run that goes round and comes back has a short
    // chord but spreads its samples far.
    const double w = double{node.x_max} - node.x_min, h = double{node.y_max} - node.y_min;
    const bool small = w * w + h * h <= kRunBoxDiagonal * kRunBoxDiagonal;
    if (node.left < 0 || node.last - node.first <= kRunSamples || small) {
      look(node.first, node.last - node.first);
      continue;
    }
    // Nearer child last on the stack, so it is taken first; on equal bounds the earlier one.
    const Pending l{node.left, capsule(nodes_[static_cast<size_t>(node.left)])};
    const Pending r{node.right, capsule(nodes_[static_cast<size_t>(node.right)])};
    const bool left_first = l.near2 <= r.near2;
    stack[depth++] = left_first ? r : l;
    stack[depth++] = left_first ? l : r;
  }
  return best_j;
}

// Each pixel of a tile on its own, the pixel before (or above) giving the hint.
void NearestSampleSearch::NearestEach(int32_t x0, int32_t y0, int32_t cols, int32_t rows, NearestRunFn run,
                                      int32_t* index) const {
  int32_t row_start = -1;  // the winner of the first pixel of the row above
  for (int32_t ty = 0; ty < rows; ++ty) {
    int32_t* out = index + static_cast<ptrdiff_t>(ty) * kTileSize;
    int32_t hint = row_start;
    for (int32_t tx = 0; tx < cols; ++tx) {
      const int32_t kept = tree_.Nearest(x0 + tx, y0 + ty, hint, run);
      if (tx == 0) row_start = kept;
      hint = kept;
      out[tx] = kept < 0 ? 0 : tree_.FullIndex(kept);
    }
  }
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
  const size_t room = static_cast<size_t>(kTileLeafLimit) * kLeafSize;
  for (Scratch& s : scratch_) {
    s.cx.resize(room);
    s.cy.resize(room);
    s.ci.resize(room);
    s.leaves.reserve(static_cast<size_t>(kTileLeafLimit));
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
    // Once a tile has too many candidates its neighbours likely have too: they go straight to the
    // search per pixel, and every kRetryEvery-th tile tries the candidates again.
    int32_t dense_run = 0;
    ForEachChunk(width_, kTileSize, [&](int32_t x0, int32_t x_end) {
      const int32_t cols = x_end - x0;
      const bool try_tile = dense_run % kRetryEvery == 0;
      const int32_t count = try_tile ? tree_.TileCandidates(x0, y0, x0 + cols - 1, y0 + height - 1, s.cx.data(),
                                                            s.cy.data(), s.ci.data(), s.leaves, kTileLeafLimit)
                                     : -1;
      dense_run = count >= 0 ? 0 : dense_run + 1;
      if (count >= 0) {
        const ScanTileArgs args{s.cx.data(), s.cy.data(), s.ci.data(), count, x0, y0, cols, height, s.index.data(),
                                kTileSize};
        loops.scan_tile(args);
      } else {
        NearestEach(x0, y0, cols, height, loops.nearest_run, s.index.data());
      }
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
