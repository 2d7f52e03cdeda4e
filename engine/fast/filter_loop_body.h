// The smoothing phase's loop, written once over a lane type and compiled into one file per
// instruction set (see vector_loops.h): the Gaussian taps along a line of cells. Each lane is a
// cell and sums its taps in the literal order.
#pragma once

#include <cstddef>
#include <cstdint>

#include "blur_thresholds.h"
#include "fast/filter_loop.h"
#include "fast/loop_body.h"

namespace {

using smeartrace::fast::FilterLineArgs;

// Gaussian taps for kBlocks vectors of lanes starting at cell i. Several vectors at once keep
// enough independent sums in flight to hide the latency of each addition.
template <class V, int kBlocks>
SMEARTRACE_HOT_INLINE void FilterLanes(const FilterLineArgs& a, int32_t i) {
  // The sums must live in registers: unrolled in full, or the compiler keeps them on the stack
  // and every tap waits for a store to reach the next load.
  typename V::F sum[kBlocks][3];
#pragma GCC unroll 16
  for (int b = 0; b < kBlocks; ++b)
#pragma GCC unroll 3
    for (int c = 0; c < 3; ++c) sum[b][c] = V::Set1(0.0f);
  for (int32_t k = -a.radius; k <= a.radius; ++k) {
    const typename V::F w = V::Set1(a.weights[k < 0 ? -k : k]);
    const ptrdiff_t at = static_cast<ptrdiff_t>(i) + static_cast<ptrdiff_t>(k) * a.tap_stride;
#pragma GCC unroll 16
    for (int b = 0; b < kBlocks; ++b)
#pragma GCC unroll 3
      for (int c = 0; c < 3; ++c)
        sum[b][c] = V::Add(sum[b][c], V::Mul(w, V::Load(a.in[c] + at + b * V::kLanes)));
  }
  const typename V::F f = V::Set1(a.f);
#pragma GCC unroll 16
  for (int b = 0; b < kBlocks; ++b)
#pragma GCC unroll 3
    for (int c = 0; c < 3; ++c) V::Store(a.out[c] + i + b * V::kLanes, V::Mul(f, sum[b][c]));
}

template <class V>
void FilterLineBody(const FilterLineArgs& a) {
  constexpr int kWide = 4;
  int32_t i = 0;
  for (; i + kWide * V::kLanes <= a.count; i += kWide * V::kLanes) FilterLanes<V, kWide>(a, i);
  if (i + 2 * V::kLanes <= a.count) {
    FilterLanes<V, 2>(a, i);
    i += 2 * V::kLanes;
  }
  for (; i + V::kLanes <= a.count; i += V::kLanes) FilterLanes<V, 1>(a, i);
  for (; i < a.count; ++i) FilterLanes<ScalarLanes, 1>(a, i);
}

}  // namespace
