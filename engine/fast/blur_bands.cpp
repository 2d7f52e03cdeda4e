// Row planning, batching and finishing around the vector loop of the blur, and the progress
// schedule of the pass: the report due before row y is made once every row above y is done.
#include "fast/blur_bands.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

#include "blur_pass.h"
#include "fast/bands.h"
#include "fast/taper_table.h"
#include "pixel_adapters.h"
#include "thread_pool.h"

namespace smeartrace::fast {

namespace {

constexpr int32_t kProgressRows = 50;  // a report before every 50th row
constexpr int32_t kRowsPerTask = 10;   // divides kProgressRows, so reports fall on task boundaries
// A band is walked in tiles of this many columns, row by row within a tile: the pixels a tile's
// samples read (the tile swept along the blur) then stay in the processor's cache while the
// tile's rows use them, where whole rows would sweep the image several times over.
constexpr int32_t kColumnsPerTile = 64;

// One thread's plan of a row span and its batch of blurred pixels.
struct RowBatch {
  std::vector<int32_t> plan_n, x, n, weight_offset;
  std::vector<float> plan_vx, plan_vy, vx, vy, position_scale;
  explicit RowBatch(size_t width)
      : plan_n(width), x(width), n(width), weight_offset(width), plan_vx(width), plan_vy(width), vx(width),
        vy(width), position_scale(width) {}
};

static_assert(sizeof(FieldDirection) == 2 * sizeof(float), "the plan reads dir_x, dir_y pairs as floats");

template <typename Adapter>
BlurBatchFn BatchKernel(const KernelSet& kernels) {
  if constexpr (Adapter::kDepth == PixelDepth::kArgb8) return kernels.blur_batch_8;
  else if constexpr (Adapter::kDepth == PixelDepth::kArgb16) return kernels.blur_batch_16;
  else return kernels.blur_batch_float;
}

}  // namespace

template <typename Adapter>
void BlurBands(const DirectionField& field, const ImageView& input, const ImageView& output,
               const BlurSettings& settings, const BlurConstants& constants, const KernelSet& kernels,
               ThreadPool& pool, const ProgressCallback& progress) {
  const int32_t width = output.width, height = output.height;
  if (height <= 0) return;
  // Everything is allocated before the first output pixel is written.
  const TaperTable table(settings, constants, pool);
  std::vector<const uint8_t*> rows(static_cast<size_t>(height));
  for (int32_t y = 0; y < height; ++y) rows[static_cast<size_t>(y)] = input.row(y);
  std::vector<RowBatch> batches;
  batches.reserve(static_cast<size_t>(pool.size()));
  for (int32_t s = 0; s < pool.size(); ++s) batches.emplace_back(static_cast<size_t>(std::min(width, kColumnsPerTile)));
  const BlurBatchFn batch_kernel = BatchKernel<Adapter>(kernels);
  // Byte offsets of every input pixel from row 0, as 32-bit gather offsets.
  const int64_t farthest_row = static_cast<int64_t>(height - 1) * input.stride;
  const bool offsets_fit = (farthest_row < 0 ? -farthest_row : farthest_row) +
                               static_cast<int64_t>(width) * Adapter::kBytes <=
                           INT32_MAX;

  // The count when dynamic sampling is off (see SampleCount).
  const int32_t fixed_n = std::clamp(settings.samples, 1, 32);

  auto blur_span = [&](int32_t y, int32_t x_begin, int32_t x_end, RowBatch& b) {
    const uint8_t* in_row = input.row(y);
    uint8_t* out_row = output.row(y);
    const PlanSpanArgs plan_args{reinterpret_cast<const float*>(field.dir_row(y) + x_begin),
                                 field.u_row(y) + x_begin,
                                 x_end - x_begin,
                                 constants.s_start,
                                 constants.s_end,
                                 constants.f_start,
                                 constants.f_end,
                                 constants.span,
                                 settings.amount,
                                 settings.dynamic_sampling,
                                 settings.bidirectional,
                                 constants.spacing,
                                 constants.lo,
                                 constants.hi,
                                 fixed_n,
                                 b.plan_n.data(),
                                 b.plan_vx.data(),
                                 b.plan_vy.data()};
    kernels.plan_span(plan_args);
    int32_t count = 0;
    int32_t last_n = 0;
    float last_scale = 0.0f;
    for (int32_t x = x_begin; x < x_end; ++x) {
      const ptrdiff_t at = static_cast<ptrdiff_t>(x) * Adapter::kBytes;
      const size_t i = static_cast<size_t>(x - x_begin);
      const PixelPlan plan{b.plan_n[i], b.plan_vx[i], b.plan_vy[i]};
      if (plan.n == 0) {
        std::memcpy(out_row + at, in_row + at, Adapter::kBytes);
      } else if (table.tapered() && !table.Covers(plan.n)) {
        if (!BlurPixel<Adapter>(input, settings, plan, x, y, width, height, out_row + at))
          std::memcpy(out_row + at, in_row + at, Adapter::kBytes);
      } else {
        if (plan.n != last_n) {  // neighbours mostly share their count, and so its 1/n or 2/n
          const SamplePositions position(plan.n, settings);
          last_n = plan.n;
          last_scale = settings.bidirectional ? position.two_over_n : position.inv_n;
        }
        b.x[static_cast<size_t>(count)] = x;
        b.n[static_cast<size_t>(count)] = plan.n;
        b.vx[static_cast<size_t>(count)] = plan.vx;
        b.vy[static_cast<size_t>(count)] = plan.vy;
        b.position_scale[static_cast<size_t>(count)] = last_scale;
        b.weight_offset[static_cast<size_t>(count)] = table.tapered() ? table.Offset(plan.n) : 0;
        ++count;
      }
    }
    const BlurBatchArgs args{count, b.x.data(), b.n.data(), b.vx.data(), b.vy.data(), b.position_scale.data(),
                             b.weight_offset.data(), table.weights(), table.tapered(), settings.bidirectional,
                             settings.not_reversed, settings.ignore_alpha, Adapter::kAlphaScale,
                             Adapter::kIgnoreAlphaThreshold, y, width - 1, height - 1, rows.data(), offsets_fit,
                             input.stride, in_row, out_row};
    batch_kernel(args);
  };

  // Reports for rows 0, 50, 100, ... in order, each once every row above it is done.
  int32_t next_report = 0;
  auto report_up_to = [&](int32_t rows_done) {
    for (; next_report < height && next_report <= rows_done;
         next_report = static_cast<int32_t>(std::min<int64_t>(height, int64_t{next_report} + kProgressRows)))
      if (progress) progress(RowProgress(next_report, height), 100);
  };
  report_up_to(0);
  const int32_t tasks = BandCount(height, kRowsPerTask);
  const int32_t tiles = BandCount(width, kColumnsPerTile);
  pool.Run(
      tasks,
      [&](int32_t task, int32_t slot) {
        RowBatch& b = batches[static_cast<size_t>(slot)];
        const int32_t y_begin = BandBegin(task, kRowsPerTask), y_end = BandEnd(task, kRowsPerTask, height);
        for (int32_t tile = 0; tile < tiles; ++tile) {
          const int32_t x_begin = BandBegin(tile, kColumnsPerTile), x_end = BandEnd(tile, kColumnsPerTile, width);
          for (int32_t y = y_begin; y < y_end; ++y) blur_span(y, x_begin, x_end, b);
        }
      },
      [&](int32_t prefix) { report_up_to(prefix == 0 ? 0 : BandEnd(prefix - 1, kRowsPerTask, height)); });
  report_up_to(height - 1);
}

template void BlurBands<Argb8Adapter>(const DirectionField&, const ImageView&, const ImageView&, const BlurSettings&,
                                      const BlurConstants&, const KernelSet&, ThreadPool&, const ProgressCallback&);
template void BlurBands<Argb16Adapter>(const DirectionField&, const ImageView&, const ImageView&,
                                       const BlurSettings&, const BlurConstants&, const KernelSet&, ThreadPool&,
                                       const ProgressCallback&);
template void BlurBands<ArgbFloatAdapter>(const DirectionField&, const ImageView&, const ImageView&,
                                          const BlurSettings&, const BlurConstants&, const KernelSet&, ThreadPool&,
                                          const ProgressCallback&);

}  // namespace smeartrace::fast
