// The field phase's loop, written once over a lane type and compiled into one file per instruction
// set (see vector_loops.h): the nearest-sample scan of a tile. Each lane is a pixel and performs
// the literal search's operations (its distance is SquaredLengthLanes), in its order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>

#include "blur_thresholds.h"
#include "fast/scan_loop.h"
#include "fast/loop_body.h"

namespace {

using smeartrace::fast::NearestRunArgs;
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

// A pixel along a run of samples: each lane keeps the nearest of every L-th sample, the earliest on
// equal distances (its samples come in order and only a strictly nearer one replaces it); the
// lanes and the pair passed in are then merged, least distance first and earliest position next.
template <class V>
void NearestRunBody(NearestRunArgs& a) {
  constexpr int L = V::kLanes;
  using F = typename V::F;
  using I = typename V::I;
  const F px = V::Set1(a.px), py = V::Set1(a.py);
  F best = V::Set1(std::numeric_limits<float>::infinity());
  I index = V::ISet1(-1);
  const int32_t end = a.first + a.count;
  int32_t j = a.first;
  for (; j + L <= end; j += L) {
    const F d = smeartrace::SquaredLengthLanes<V>(V::Sub(py, V::Load(a.y + j)), V::Sub(px, V::Load(a.x + j)));
    const typename V::M closer = V::Lt(d, best);
    best = V::Select(closer, d, best);
    index = V::SelectI(closer, V::IAdd(V::ISet1(j), V::Iota()), index);
  }
  alignas(64) float lane_best[L];
  alignas(64) int32_t lane_index[L];
  V::Store(lane_best, best);
  V::IStore(lane_index, index);
  auto merge = [&](float d, int32_t at) {
    if (at >= 0 && (d < a.best || (d == a.best && at < a.best_j))) {
      a.best = d;
      a.best_j = at;
    }
  };
  for (int l = 0; l < L; ++l) merge(lane_best[l], lane_index[l]);
  for (; j < end; ++j) merge(smeartrace::SquaredLengthLanes<ScalarLanes>(a.py - a.y[j], a.px - a.x[j]), j);
}

}  // namespace
