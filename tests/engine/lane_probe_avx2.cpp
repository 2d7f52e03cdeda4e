// The lane probe on Avx2Lanes, compiled with -mavx2 -mno-fma, as the engine's loops_avx2.cpp is;
// called only when the processor has the instructions.
#include "fast/lanes_avx2.h"
#include "lane_probe_body.h"

namespace smeartrace::testing {
void ProbeAvx2Lanes(const LaneProbeInputs& in, LaneProbeResults& out) { ProbeLanes<Avx2Lanes>(in, out); }
}  // namespace smeartrace::testing
