// The field phase's loop, written once over a lane type and compiled into one file per instruction
// set (see vector_loops.h): the nearest-sample scan of a tile. Each lane is a pixel and performs
// the literal search's operations (its distance is SquaredLengthLanes), in its order.
#pragma once

#include <cstddef>
#include <cstdint>

#include "blur_thresholds.h"
#include "fast/scan_loop.h"
#include "fast/loop_body.h"

namespace {

using smeartrace::fast::ScanTileArgs;

// Nearest-sample scan: lanes are neighbouring pixels of one tile row, the candidates run in
// sample order with the strict comparison, so ties keep the earliest sample.
template <class V>
void ScanTileBody(const ScanTileArgs& a) {
  constexpr int L = V::kLanes;
  alignas(32) int32_t lane_index[L];
  for (int32_t ty = 0; ty < a.height; ++ty) {
    const float py = static_cast<float>(a.y0 + ty);
    int32_t* out = a.index_out + static_cast<ptrdiff_t>(ty) * a.index_stride;
    for (int32_t tx = 0; tx < a.width; tx += L) {
      const typename V::F px = V::ToF(V::IAdd(V::ISet1(a.x0 + tx), V::Iota()));
      typename V::F best = V::Set1(smeartrace::kNoSampleNearer);
      typename V::I index = V::ISet1(0);
      for (int32_t j = 0; j < a.candidate_count; ++j) {
        const typename V::F ddy = V::Set1(py - a.candidate_y[j]);
        const typename V::F ddx = V::Sub(px, V::Set1(a.candidate_x[j]));
        const typename V::F d = smeartrace::SquaredLengthLanes<V>(ddy, ddx);
        const typename V::M closer = V::Lt(d, best);
        best = V::Select(closer, d, best);
        index = V::SelectI(closer, V::ISet1(a.candidate_index[j]), index);
      }
      V::IStore(lane_index, index);
      for (int l = 0; l < L && tx + l < a.width; ++l) out[tx + l] = lane_index[l];
    }
  }
}

}  // namespace
