// Row planning, batching (a span's blurred cells in order of their sample count) and finishing
// around the vector loop of the blur, in tasks of ten rows walked tile by tile; the report due
// before row y is made once every row above y is done.
#include "fast/blur_bands.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

#include "blur_pass.h"
#include "fast/chunks.h"
#include "fast/taper_table.h"
#include "fast/vector_loops.h"
#include "pixel_adapters.h"
#include "thread_pool.h"

namespace smeartrace::fast {

namespace {

// A band is walked in tiles of this many columns, row by row within a tile: the pixels a tile's
// samples read (the tile swept along the blur) then stay in the processor's cache while the
// tile's rows use them, where whole rows would sweep the image several times over.
constexpr int32_t kColumnsPerTile = 64;

static_assert(sizeof(FieldDirection) == 2 * sizeof(float), "the plan reads dir_x, dir_y pairs as floats");

template <typename Adapter>
BlurBatchFn BatchLoop(const BlurLoops& loops) {
  if constexpr (Adapter::kDepth == PixelDepth::kArgb8) return loops.batch_8;
  else if constexpr (Adapter::kDepth == PixelDepth::kArgb16) return loops.batch_16;
  else return loops.batch_float;
}

}  // namespace

template <typename Adapter>
BandBlur<Adapter>::BandBlur(const ImageView& input, const ImageView& output, const BlurSettings& settings,
                            const BlurConstants& constants, const VectorLoops& loops, TaskRunner& pool,
                            RenderProgress& progress)
    : input_(input),
      output_(output),
      settings_(settings),
      constants_(constants),
      plan_loop_(loops.blur.plan_span),
      pool_(pool),
      progress_(progress),
      table_(settings, constants, pool),
      batch_loop_(BatchLoop<Adapter>(loops.blur)) {
  const int32_t width = output.width, height = std::max(output.height, 0);
  rows_.resize(static_cast<size_t>(height));
  for (int32_t y = 0; y < height; ++y) rows_[static_cast<size_t>(y)] = input.row(y);
  batches_.reserve(static_cast<size_t>(pool.size()));
  for (int32_t s = 0; s < pool.size(); ++s)
    batches_.emplace_back(static_cast<size_t>(std::clamp(width, 0, kColumnsPerTile)));
  // Byte offsets of every input pixel from row 0, as 32-bit gather offsets.
  const int64_t farthest_row = static_cast<int64_t>(std::max(height - 1, 0)) * input.stride;
  offsets_fit_ = (farthest_row < 0 ? -farthest_row : farthest_row) + static_cast<int64_t>(width) * Adapter::kBytes <=
                 INT32_MAX;
}

template <typename Adapter>
void BandBlur<Adapter>::Span(int32_t y, int32_t x_begin, int32_t x_end, const FieldRows& field, RowBatch& b) {
  const int32_t width = output_.width, height = output_.height;
  const uint8_t* in_row = input_.row(y);
  uint8_t* out_row = output_.row(y);
  const PlanSpanArgs plan_args{reinterpret_cast<const float*>(field.dir_row(y) + x_begin),
                               field.u_row(y) + x_begin,
                               x_end - x_begin,
                               constants_,
                               b.plan_n.data(),
                               b.plan_vx.data(),
                               b.plan_vy.data()};
  plan_loop_(plan_args);
  // The blurred cells, in order of their sample count (cells of one count in column order): the
  // vector loop takes them L at a time, and a group of one count shares its positions and weights,
  // where a group of mixed counts gathers each lane's weight and masks each sum at every sample.
  // Neighbours' counts differ by one or two, so the insertion sort moves few cells.
  int32_t count = 0;
  for (int32_t x = x_begin; x < x_end; ++x) {
    const ptrdiff_t at = static_cast<ptrdiff_t>(x) * Adapter::kBytes;
    const int32_t i = x - x_begin;
    const PixelPlan plan{b.plan_n[static_cast<size_t>(i)], b.plan_vx[static_cast<size_t>(i)],
                         b.plan_vy[static_cast<size_t>(i)]};
    if (plan.n == 0) {
      std::memcpy(out_row + at, in_row + at, Adapter::kBytes);
    } else if (table_.tapered() && !table_.Covers(plan.n)) {
      if (!BlurPixel<Adapter>(input_, settings_, plan, x, y, width, height, out_row + at))
        std::memcpy(out_row + at, in_row + at, Adapter::kBytes);
    } else {
      int32_t k = count++;
      for (; k > 0 && b.plan_n[static_cast<size_t>(b.order[static_cast<size_t>(k - 1)])] > plan.n; --k)
        b.order[static_cast<size_t>(k)] = b.order[static_cast<size_t>(k - 1)];
      b.order[static_cast<size_t>(k)] = i;
    }
  }
  int32_t last_n = 0;
  float last_scale = 0.0f, shift = 0.0f;
  for (int32_t k = 0; k < count; ++k) {
    const size_t i = static_cast<size_t>(b.order[static_cast<size_t>(k)]), j = static_cast<size_t>(k);
    const int32_t n = b.plan_n[i];
    if (n != last_n) {  // sorted, so each count's 1/n or 2/n is worked out once
      const SamplePositions position(n, settings_);
      last_n = n;
      last_scale = position.scale;
      shift = position.shift;
    }
    b.x[j] = x_begin + static_cast<int32_t>(i);
    b.n[j] = n;
    b.vx[j] = b.plan_vx[i];
    b.vy[j] = b.plan_vy[i];
    b.position_scale[j] = last_scale;
    b.weight_offset[j] = table_.tapered() ? table_.Offset(n) : 0;
  }
  const BlurBatchArgs args{count, b.x.data(), b.n.data(), b.vx.data(), b.vy.data(), b.position_scale.data(),
                           shift, b.weight_offset.data(), table_.weights(), table_.tapered(), settings_.ignore_alpha,
                           Adapter::kAlphaScale,
                           Adapter::kIgnoreAlphaThreshold, y, width - 1, height - 1, rows_.data(), offsets_fit_,
                           input_.stride, in_row, out_row};
  batch_loop_(args);
}

template <typename Adapter>
void BandBlur<Adapter>::Rows(int32_t y_begin, int32_t y_end, const FieldRows& field) {
  if (y_end <= y_begin) return;
  progress_.RowsBefore(y_begin);
  RunInChunks(
      pool_, y_end - y_begin, kRowsPerTask,
      [&](int32_t first, int32_t last, int32_t slot) {
        RowBatch& b = batches_[static_cast<size_t>(slot)];
        ForEachChunk(output_.width, kColumnsPerTile, [&](int32_t x_begin, int32_t x_end) {
          for (int32_t y = y_begin + first; y < y_begin + last; ++y) Span(y, x_begin, x_end, field, b);
        });
      },
      [&](int32_t done) { progress_.RowsBefore(y_begin + done); });
}

template <typename Adapter>
void BlurBands(const DirectionField& field, const ImageView& input, const ImageView& output,
               const BlurSettings& settings, const BlurConstants& constants, const VectorLoops& loops,
               TaskRunner& pool) {
  if (output.height <= 0) return;
  // Everything is allocated before the first output pixel is written.
  RenderProgress silent = RenderProgress::Silent();
  BandBlur<Adapter> blur(input, output, settings, constants, loops, pool, silent);
  DirectionField& rows = const_cast<DirectionField&>(field);  // only read
  blur.Rows(0, output.height, FieldRows::Of(rows));
}

template class BandBlur<Argb8Adapter>;
template class BandBlur<Argb16Adapter>;
template class BandBlur<ArgbFloatAdapter>;

template void BlurBands<Argb8Adapter>(const DirectionField&, const ImageView&, const ImageView&, const BlurSettings&,
                                      const BlurConstants&, const VectorLoops&, TaskRunner&);
template void BlurBands<Argb16Adapter>(const DirectionField&, const ImageView&, const ImageView&, const BlurSettings&,
                                      const BlurConstants&, const VectorLoops&, TaskRunner&);
template void BlurBands<ArgbFloatAdapter>(const DirectionField&, const ImageView&, const ImageView&, const BlurSettings&,
                                      const BlurConstants&, const VectorLoops&, TaskRunner&);

}  // namespace smeartrace::fast
