// The two passes of the Gaussian over the field, with per-thread line buffers.
#include "fast/smoothing_bands.h"

#include <algorithm>

#include "fast/chunks.h"
#include "fast/vector_loops.h"
#include "field_smoothing.h"
#include "thread_pool.h"

namespace smeartrace::fast {

namespace {
constexpr int32_t kRowsPerTask = 16;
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
  row_in_.resize(slots), row_out_.resize(slots), strip_in_.resize(slots), strip_out_.resize(slots);
  const size_t r = static_cast<size_t>(radius_);
  const size_t rows = static_cast<size_t>(std::clamp(most_rows, 1, height_));
  for (size_t s = 0; s < slots; ++s) {
    row_in_[s].Resize(static_cast<size_t>(width_) + 2 * r);
    row_out_[s].Resize(static_cast<size_t>(width_));
    strip_in_[s].Resize((rows + 2 * r) * static_cast<size_t>(strip_width_));
    strip_out_[s].Resize(static_cast<size_t>(strip_width_));
  }
}

void FieldSmoother::Horizontal(int32_t y_begin, int32_t y_end, const FieldRows& rows, TaskRunner& pool) {
  if (!active() || y_end <= y_begin) return;
  const int32_t r = radius_, width = width_;
  RunInChunks(pool, y_end - y_begin, kRowsPerTask, [&](int32_t first, int32_t last, int32_t slot) {
    PaddedLine& in = row_in_[static_cast<size_t>(slot)];
    PaddedLine& out = row_out_[static_cast<size_t>(slot)];
    for (int32_t y = y_begin + first; y < y_begin + last; ++y) {
      FieldDirection* dir = rows.dir_row(y);
      float* u = rows.u_row(y);
      for (int64_t i = -r; i < int64_t{width} + r; ++i) {
        const int32_t x = static_cast<int32_t>(std::clamp<int64_t>(i, 0, width - 1));
        const size_t at = static_cast<size_t>(i + r);
        in.channel[0][at] = dir[x].dir_x;
        in.channel[1][at] = dir[x].dir_y;
        in.channel[2][at] = u[x];
      }
      const FilterLineArgs args{{in.channel[0].data() + r, in.channel[1].data() + r, in.channel[2].data() + r},
                                {out.channel[0].data(), out.channel[1].data(), out.channel[2].data()},
                                1, width, weights_.data(), r, f_};
      loops_.filter_line(args);
      for (int32_t x = 0; x < width; ++x) {
        dir[x] = FieldDirection{out.channel[0][static_cast<size_t>(x)], out.channel[1][static_cast<size_t>(x)]};
        u[x] = out.channel[2][static_cast<size_t>(x)];
      }
    }
  });
}

void FieldSmoother::Vertical(int32_t y_begin, int32_t y_end, const FieldRows& from, const FieldRows& to,
                             TaskRunner& pool) {
  if (!active() || y_end <= y_begin) return;
  const int32_t r = radius_, strip_width = strip_width_;
  RunInChunks(pool, width_, strip_width, [&](int32_t x0, int32_t x_end, int32_t slot) {
    PaddedLine& in = strip_in_[static_cast<size_t>(slot)];
    PaddedLine& out = strip_out_[static_cast<size_t>(slot)];
    const int32_t cols = x_end - x0;
    // Rows y_begin - r .. y_end + r - 1, held to the field, side by side in the strip.
    for (int64_t i = int64_t{y_begin} - r; i < int64_t{y_end} + r; ++i) {
      const int32_t y = static_cast<int32_t>(std::clamp<int64_t>(i, 0, height_ - 1));
      const FieldDirection* dir = from.dir_row(y) + x0;
      const float* u = from.u_row(y) + x0;
      const size_t at = static_cast<size_t>(i - (int64_t{y_begin} - r)) * static_cast<size_t>(strip_width);
      for (int32_t c = 0; c < cols; ++c) {
        in.channel[0][at + static_cast<size_t>(c)] = dir[c].dir_x;
        in.channel[1][at + static_cast<size_t>(c)] = dir[c].dir_y;
        in.channel[2][at + static_cast<size_t>(c)] = u[c];
      }
    }
    for (int32_t y = y_begin; y < y_end; ++y) {
      const size_t at = static_cast<size_t>(y - y_begin + r) * static_cast<size_t>(strip_width);
      const FilterLineArgs args{
          {in.channel[0].data() + at, in.channel[1].data() + at, in.channel[2].data() + at},
          {out.channel[0].data(), out.channel[1].data(), out.channel[2].data()},
          strip_width, cols, weights_.data(), r, f_};
      loops_.filter_line(args);
      FieldDirection* dir = to.dir_row(y) + x0;
      float* u = to.u_row(y) + x0;
      for (int32_t c = 0; c < cols; ++c) {
        dir[c] = FieldDirection{out.channel[0][static_cast<size_t>(c)], out.channel[1][static_cast<size_t>(c)]};
        u[c] = out.channel[2][static_cast<size_t>(c)];
      }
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
