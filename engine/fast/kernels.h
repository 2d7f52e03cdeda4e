// The vector loops of the fast schedule, one set per instruction set. Their arguments are plain
// records: the files that implement them include nothing but these and the intrinsics, so no
// inline function compiled for AVX2 can end up shared with code that runs without it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace smeartrace {
enum class VectorIsa : int32_t;  // smeartrace_engine.h; not included, to keep this header plain
}

namespace smeartrace::fast {

// Nearest-sample scan of one tile of pixels over its candidate samples, given in sample order.
struct ScanTileArgs {
  const float* candidate_x;
  const float* candidate_y;
  const int32_t* candidate_index;  // position of each candidate in the full sample list
  int32_t candidate_count;
  int32_t x0, y0;                  // top-left pixel of the tile
  int32_t width, height;           // pixels of the tile
  int32_t* index_out;              // width x height winners, row after row, `index_stride` apart
  int32_t index_stride;
};

// Gaussian taps along a line of cells: out[c][i] = f * sum over k = -r..r of w[|k|] * in[c][i + k * tap_stride],
// for i in [0, count), each channel c its own running sum in k order. `in` points at the cell of
// tap 0 for i = 0; the caller pads so that every tap is readable.
struct FilterLineArgs {
  const float* in[3];
  float* out[3];
  ptrdiff_t tap_stride;
  int32_t count;
  const float* weights;  // w[0..radius]
  int32_t radius;
  float f;               // 1 / (sum of all 2r + 1 weights, in tap order)
};

// What the blur does at each cell of a span of one row of the field: n[i] samples along
// (vx[i], vy[i]), or n[i] = 0 where the pixel passes through unchanged.
struct PlanSpanArgs {
  const float* dir;  // dir_x, dir_y of each cell, side by side
  const float* u;
  int32_t count;
  float s_start, s_end, f_start, f_end, span;  // the strength ramp
  float amount;
  bool dynamic_sampling, bidirectional;
  float spacing, lo, hi;  // dynamic sampling bounds
  int32_t fixed_n;        // the count when dynamic sampling is off
  int32_t* n;
  float* vx;
  float* vy;
};

// The blurred pixels of a row. Pixel j of the batch sits at column x[j] of row `y` and takes
// n[j] samples along (vx[j], vy[j]), with weights from weights[weight_offset[j] + i] when
// `tapered`, else 1; its output pixel is written to out_row, or its input pixel copied there
// when no sample counted.
struct BlurBatchArgs {
  int32_t count;
  const int32_t* x;
  const int32_t* n;
  const float* vx;
  const float* vy;
  const float* position_scale;  // 1/n, or 2/n when bidirectional
  const int32_t* weight_offset;
  const float* weights;
  bool tapered;
  bool bidirectional;
  bool not_reversed;
  bool ignore_alpha;
  float alpha_scale;       // alpha times this is the opacity
  float ignore_below;      // with Ignore Alpha, samples whose alpha is below this are skipped
  int32_t y;
  int32_t max_x, max_y;    // width - 1, height - 1
  const uint8_t* const* rows;  // input rows 0..height-1
  // When every pixel's byte offset from rows[0] fits in 32 bits, lanes may gather with
  // offsets y * stride + x * bytes per pixel.
  bool offsets_fit;
  int32_t stride;
  const uint8_t* in_row;
  uint8_t* out_row;
};

using ScanTileFn = void (*)(const ScanTileArgs&);
using FilterLineFn = void (*)(const FilterLineArgs&);
using PlanSpanFn = void (*)(const PlanSpanArgs&);
using BlurBatchFn = void (*)(const BlurBatchArgs&);

struct KernelSet {
  ScanTileFn scan_tile;
  FilterLineFn filter_line;
  PlanSpanFn plan_span;
  BlurBatchFn blur_batch_8;
  BlurBatchFn blur_batch_16;
  BlurBatchFn blur_batch_float;
  int32_t lanes;
};

extern const KernelSet kScalarKernels;
#if defined(__x86_64__) || defined(_M_X64)
extern const KernelSet kSse2Kernels;
extern const KernelSet kAvx2Kernels;
extern const KernelSet kAvx512Kernels;
#endif

// The loops for `wish` on this processor (see ChooseVectorPath).
const KernelSet& KernelsFor(VectorIsa wish);

}  // namespace smeartrace::fast
