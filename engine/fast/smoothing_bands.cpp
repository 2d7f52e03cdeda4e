// The two passes of the Gaussian over the field, in place, with per-thread line buffers.
#include "fast/smoothing_bands.h"

#include <algorithm>
#include <vector>

#include "fast/bands.h"
#include "field_smoothing.h"
#include "thread_pool.h"

namespace smeartrace::fast {

namespace {

constexpr int32_t kRowsPerTask = 16;
constexpr int32_t kStripWidth = 32;  // columns per vertical strip: four AVX2 vectors

// Three channels of a line of cells, padded by `radius` clamped copies on each side.
struct PaddedLine {
  std::vector<float> channel[3];
  void Resize(size_t cells) {
    for (auto& c : channel) c.resize(cells);
  }
};

}  // namespace

void SmoothDirectionFieldFast(DirectionField& field, float smoothness, const KernelSet& kernels, ThreadPool& pool) {
  const std::vector<float> weights = SmoothingWeights(smoothness);
  const int32_t width = field.width, height = field.height;
  if (weights.empty() || width <= 0 || height <= 0) return;
  const int32_t r = static_cast<int32_t>(weights.size()) - 1;
  // Every cell sums all 2r + 1 taps, so every cell's sum of weights is this same value.
  float sum_w = 0.0f;
  for (int32_t k = -r; k <= r; ++k) sum_w += weights[static_cast<size_t>(k < 0 ? -k : k)];
  const float f = 1.0f / sum_w;

  const size_t slots = static_cast<size_t>(pool.size());
  std::vector<PaddedLine> row_in(slots), row_out(slots), strip_in(slots), strip_out(slots);
  const size_t padded_row = static_cast<size_t>(width) + 2 * static_cast<size_t>(r);
  const size_t padded_strip = (static_cast<size_t>(height) + 2 * static_cast<size_t>(r)) * kStripWidth;
  for (size_t s = 0; s < slots; ++s) {
    row_in[s].Resize(padded_row);
    row_out[s].Resize(static_cast<size_t>(width));
    strip_in[s].Resize(padded_strip);
    strip_out[s].Resize(kStripWidth);
  }

  // Horizontal: each row from itself, through its padded copy.
  const int32_t row_tasks = BandCount(height, kRowsPerTask);
  pool.Run(row_tasks, [&](int32_t task, int32_t slot) {
    PaddedLine& in = row_in[static_cast<size_t>(slot)];
    PaddedLine& out = row_out[static_cast<size_t>(slot)];
    const int32_t y_end = BandEnd(task, kRowsPerTask, height);
    for (int32_t y = BandBegin(task, kRowsPerTask); y < y_end; ++y) {
      FieldDirection* dir = field.dir_row(y);
      float* u = field.u_row(y);
      for (int64_t i = -r; i < int64_t{width} + r; ++i) {
        const int32_t x = static_cast<int32_t>(std::clamp<int64_t>(i, 0, width - 1));
        const size_t at = static_cast<size_t>(i + r);
        in.channel[0][at] = dir[x].dir_x;
        in.channel[1][at] = dir[x].dir_y;
        in.channel[2][at] = u[x];
      }
      const FilterLineArgs args{{in.channel[0].data() + r, in.channel[1].data() + r, in.channel[2].data() + r},
                                {out.channel[0].data(), out.channel[1].data(), out.channel[2].data()},
                                1, width, weights.data(), r, f};
      kernels.filter_line(args);
      for (int32_t x = 0; x < width; ++x) {
        dir[x] = FieldDirection{out.channel[0][static_cast<size_t>(x)], out.channel[1][static_cast<size_t>(x)]};
        u[x] = out.channel[2][static_cast<size_t>(x)];
      }
    }
  });

  // Vertical: each strip of columns copied out (rows padded above and below), filtered back in.
  const int32_t strips = BandCount(width, kStripWidth);
  pool.Run(strips, [&](int32_t strip, int32_t slot) {
    PaddedLine& in = strip_in[static_cast<size_t>(slot)];
    PaddedLine& out = strip_out[static_cast<size_t>(slot)];
    const int32_t x0 = BandBegin(strip, kStripWidth);
    const int32_t cols = BandEnd(strip, kStripWidth, width) - x0;
    for (int64_t i = -r; i < int64_t{height} + r; ++i) {
      const int32_t y = static_cast<int32_t>(std::clamp<int64_t>(i, 0, height - 1));
      const FieldDirection* dir = field.dir_row(y) + x0;
      const float* u = field.u_row(y) + x0;
      const size_t at = static_cast<size_t>(i + r) * kStripWidth;
      for (int32_t c = 0; c < cols; ++c) {
        in.channel[0][at + static_cast<size_t>(c)] = dir[c].dir_x;
        in.channel[1][at + static_cast<size_t>(c)] = dir[c].dir_y;
        in.channel[2][at + static_cast<size_t>(c)] = u[c];
      }
    }
    for (int32_t y = 0; y < height; ++y) {
      const size_t at = static_cast<size_t>(y + r) * kStripWidth;
      const FilterLineArgs args{
          {in.channel[0].data() + at, in.channel[1].data() + at, in.channel[2].data() + at},
          {out.channel[0].data(), out.channel[1].data(), out.channel[2].data()},
          kStripWidth, cols, weights.data(), r, f};
      kernels.filter_line(args);
      FieldDirection* dir = field.dir_row(y) + x0;
      float* u = field.u_row(y) + x0;
      for (int32_t c = 0; c < cols; ++c) {
        dir[c] = FieldDirection{out.channel[0][static_cast<size_t>(c)], out.channel[1][static_cast<size_t>(c)]};
        u[c] = out.channel[2][static_cast<size_t>(c)];
      }
    }
  });
}

}  // namespace smeartrace::fast
