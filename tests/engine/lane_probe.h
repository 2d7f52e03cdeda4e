// The lane wrappers of each instruction set run on fixed inputs, for lane_primitives_test.cpp:
// plain records and one function per set, each defined in a file of its own compiled with that
// set's instructions (lane_probe_<set>.cpp), which includes nothing with a shared inline function.
#pragma once

#include <cstdint>

namespace smeartrace::testing {

// A multiple of every set's lane count (1, 4, 8, 16).
inline constexpr int kProbeValues = 16;

struct LaneProbeInputs {
  float ceil[kProbeValues];
  float trunc[kProbeValues];
  float min_a[kProbeValues], min_b[kProbeValues];
  int32_t words[2 * kProbeValues];   // 16 pixels of two 32-bit words each
  float pixels[4 * kProbeValues];    // 16 pixels of four floats each
};

struct LaneProbeResults {
  float ceil[kProbeValues];
  int32_t trunc[kProbeValues];
  float min[kProbeValues];  // Min(min_a, min_b)
  int32_t first_words[kProbeValues], second_words[kProbeValues];
  float channels[4][kProbeValues];
};

void ProbeScalarLanes(const LaneProbeInputs& in, LaneProbeResults& out);
#if defined(__x86_64__)
void ProbeSse2Lanes(const LaneProbeInputs& in, LaneProbeResults& out);
void ProbeAvx2Lanes(const LaneProbeInputs& in, LaneProbeResults& out);
void ProbeAvx512Lanes(const LaneProbeInputs& in, LaneProbeResults& out);
#endif

}  // namespace smeartrace::testing
