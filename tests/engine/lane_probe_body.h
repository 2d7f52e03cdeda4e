// The one body of every lane probe: each primitive under test applied to the inputs, a vector at
// a time, with the results stored lane by lane. Internal linkage only, like the loop bodies.
#pragma once

#include <cstdint>

#include "lane_probe.h"

namespace {

template <class V>
void ProbeLanes(const smeartrace::testing::LaneProbeInputs& in, smeartrace::testing::LaneProbeResults& out) {
  for (int i = 0; i < smeartrace::testing::kProbeValues; i += V::kLanes) {
    V::Store(out.ceil + i, V::Ceil(V::Load(in.ceil + i)));
    V::IStore(out.trunc + i, V::Trunc(V::Load(in.trunc + i)));
    V::Store(out.min + i, V::Min(V::Load(in.min_a + i), V::Load(in.min_b + i)));
    typename V::I first, second;
    V::LoadWordPairs(reinterpret_cast<const uint8_t*>(in.words + 2 * i), first, second);
    V::IStore(out.first_words + i, first);
    V::IStore(out.second_words + i, second);
    typename V::F c0, c1, c2, c3;
    V::LoadQuads(reinterpret_cast<const uint8_t*>(in.pixels + 4 * i), c0, c1, c2, c3);
    V::Store(out.channels[0] + i, c0);
    V::Store(out.channels[1] + i, c1);
    V::Store(out.channels[2] + i, c2);
    V::Store(out.channels[3] + i, c3);
  }
}

}  // namespace
