// The two passes of the Gaussian over the field, with per-thread line buffers.
#include "fast/smoothing_bands.h"

#include <algorithm>
#include <cstring>

#include "fast/chunks.h"
#include "fast/vector_loops.h"
#include "field_smoothing.h"
#include "thread_pool.h"

namespace smeartrace::fast {

namespace {
constexpr int32_t kRowsPerTask = 16;
static_assert(sizeof(FieldDirection) == 2 * sizeof(float), "a row of directions is read as floats");
}  // namespace

FieldSmoother::FieldSmoother(float smoothness, int32_t width, int32_t height, int32_t most_rows, int32_t threads,
                             const VectorLoops& loops)
    : weights_(SmoothingWeights(smoothness)),
      width_(std::max(width, 0)),
      height_(std::max(height, 0)),
      // Four vectors of lanes a strip keeps enough sums in flight; never fewer than 32 columns.
      strip_width_(std::max(32, 4 * loops.lanes)),
      loops_(loops) {
  if (weights_.empty() || width_ == 0 || height_ == 0) {
    weights_.clear();
    return;
  }
  radius_ = static_cast<int32_t>(weights_.size()) - 1;
  // Every cell sums all 2r + 1 taps, so every cell's sum of weights is this same value.
  float sum_w = 0.0f;
  for (int32_t k = -radius_; k <= radius_; ++k) sum_w += weights_[static_cast<size_t>(k < 0 ? -k : k)];
  f_ = 1.0f / sum_w;

  const size_t slots = static_cast<size_t>(std::max(threads, 1));
  row_in_.resize(slots), strip_.resize(slots);
  const size_t r = static_cast<size_t>(radius_);
  const size_t rows = static_cast<size_t>(std::clamp(most_rows, 1, height_));
  for (size_t s = 0; s < slots; ++s) {
    row_in_[s].dir.resize(2 * (static_cast<size_t>(width_) + 2 * r));
    row_in_[s].u.resize(static_cast<size_t>(width_) + 2 * r);
    strip_[s].resize((rows + 2 * r) * 3 * static_cast<size_t>(strip_width_));
  }
}

namespace {

// The filter along `total` floats from `in` into `out`, taps `stride` floats apart: the loop's
// three channels take three stretches that together cover them (the last may overlap the second,
// which then computes the same values twice).
void FilterFloats(const VectorLoops& loops, const float* in, float* out, int32_t total, ptrdiff_t stride,
                  const std::vector<float>& weights, int32_t r, float f) {
  const int32_t count = (total + 2) / 3;
  const int32_t last = total - count, middle = std::min(count, last);
  loops.filter_line(FilterLineArgs{{in, in + middle, in + last}, {out, out + middle, out + last}, stride, count,
                                   weights.data(), r, f});
}

}  // namespace

void FieldSmoother::Horizontal(int32_t y_begin, int32_t y_end, const FieldRows& rows, TaskRunner& pool) {
  if (!active() || y_end <= y_begin) return;
  const int32_t r = radius_, width = width_;
  // The row is copied as the field holds it, with r copies of its end cells on each side; each
  // float is then filtered along the row on its own: a direction's floats are taps two apart.
  RunInChunks(pool, y_end - y_begin, kRowsPerTask, [&](int32_t first, int32_t last, int32_t slot) {
    float* dir_in = row_in_[static_cast<size_t>(slot)].dir.data();
    float* u_in = row_in_[static_cast<size_t>(slot)].u.data();
    for (int32_t y = y_begin + first; y < y_begin + last; ++y) {
      FieldDirection* dir = rows.dir_row(y);
      float* u = rows.u_row(y);
      std::memcpy(dir_in + 2 * static_cast<size_t>(r), dir, 2 * static_cast<size_t>(width) * sizeof(float));
      std::memcpy(u_in + r, u, static_cast<size_t>(width) * sizeof(float));
      for (int32_t i = 0; i < r; ++i) {
        const size_t before = static_cast<size_t>(i), after = static_cast<size_t>(r + width + i);
        dir_in[2 * before] = dir[0].dir_x, dir_in[2 * before + 1] = dir[0].dir_y, u_in[before] = u[0];
        dir_in[2 * after] = dir[width - 1].dir_x, dir_in[2 * after + 1] = dir[width - 1].dir_y;
        u_in[after] = u[width - 1];
      }
      FilterFloats(loops_, dir_in + 2 * static_cast<size_t>(r), reinterpret_cast<float*>(dir), 2 * width, 2,
                   weights_, r, f_);
      FilterFloats(loops_, u_in + r, u, width, 1, weights_, r, f_);
    }
  });
}

void FieldSmoother::Vertical(int32_t y_begin, int32_t y_end, const FieldRows& from, const FieldRows& to,
                             TaskRunner& pool) {
  if (!active() || y_end <= y_begin) return;
  const int32_t r = radius_, strip_width = strip_width_;
  // Each strip row holds the strip's cells as the field does: its directions (two floats a cell)
  // then its path positions. Down a column every float is filtered on its own, so the filter's
  // three channels are the first and second half of the directions' floats and the positions,
  // read from the strip and written straight into the field's rows.
  const size_t pitch = 3 * static_cast<size_t>(strip_width);
  RunInChunks(pool, width_, strip_width, [&](int32_t x0, int32_t x_end, int32_t slot) {
    float* strip = strip_[static_cast<size_t>(slot)].data();
    const int32_t cols = x_end - x0;
    const size_t dir_bytes = 2 * static_cast<size_t>(cols) * sizeof(float);
    // Rows y_begin - r .. y_end + r - 1, held to the field, one above the other in the strip.
    for (int64_t i = int64_t{y_begin} - r; i < int64_t{y_end} + r; ++i) {
      const int32_t y = static_cast<int32_t>(std::clamp<int64_t>(i, 0, height_ - 1));
      float* row = strip + static_cast<size_t>(i - (int64_t{y_begin} - r)) * pitch;
      std::memcpy(row, from.dir_row(y) + x0, dir_bytes);
      std::memcpy(row + 2 * strip_width, from.u_row(y) + x0, static_cast<size_t>(cols) * sizeof(float));
    }
    for (int32_t y = y_begin; y < y_end; ++y) {
      const float* row = strip + static_cast<size_t>(y - y_begin + r) * pitch;
      float* dir = reinterpret_cast<float*>(to.dir_row(y) + x0);
      const FilterLineArgs args{{row, row + cols, row + 2 * strip_width},
                                {dir, dir + cols, to.u_row(y) + x0},
                                static_cast<ptrdiff_t>(pitch), cols, weights_.data(), r, f_};
      loops_.filter_line(args);
    }
  });
}

void SmoothDirectionFieldFast(DirectionField& field, float smoothness, const VectorLoops& loops, TaskRunner& pool) {
  FieldSmoother smoother(smoothness, field.width, field.height, field.height, pool.size(), loops);
  const FieldRows rows = FieldRows::Of(field);
  smoother.Horizontal(0, field.height, rows, pool);
  smoother.Vertical(0, field.height, rows, rows, pool);
}

}  // namespace smeartrace::fast
