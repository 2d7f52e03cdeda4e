// The smoothing phase's vector loop as the smoother calls it: the record of one line of taps and
// the loop's type. Plain records only, nothing inline: the vector-loop files include this.
#pragma once

#include <cstddef>
#include <cstdint>

namespace smeartrace::fast {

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

using FilterLineFn = void (*)(const FilterLineArgs&);

}  // namespace smeartrace::fast
