// The blur phase's vector loops as the banded blur calls them: the records of a row span's plan and
// of a batch of blurred pixels, and the loops of one instruction set. Plain records only (and the
// per-pixel arithmetic's templates, for its record of a render's constants): the vector-loop files
// include this.
#pragma once

#include <cstddef>
#include <cstdint>

#include "pixel_arithmetic.h"

namespace smeartrace::fast {

// What the blur does at each cell of a span of one row of the field: n[i] samples along
// (vx[i], vy[i]), or n[i] = 0 where the pixel passes through unchanged.
struct PlanSpanArgs {
  const float* dir;  // dir_x, dir_y of each cell, side by side
  const float* u;
  int32_t count;
  BlurConstants constants;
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
  float position_shift;         // 1 behind the pixel or on both sides, 0 ahead (SamplePositionLanes)
  const int32_t* weight_offset;
  const float* weights;
  bool tapered;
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

using PlanSpanFn = void (*)(const PlanSpanArgs&);
using BlurBatchFn = void (*)(const BlurBatchArgs&);

struct BlurLoops {
  PlanSpanFn plan_span;
  BlurBatchFn batch_8, batch_16, batch_float;  // one per pixel depth
};

}  // namespace smeartrace::fast
