// The lane probe on Avx512Lanes, compiled with -mavx512f, as the engine's loops_avx512.cpp is;
// called only when the processor has the instructions.
#include "fast/lanes_avx512.h"
#include "lane_probe_body.h"

namespace smeartrace::testing {
void ProbeAvx512Lanes(const LaneProbeInputs& in, LaneProbeResults& out) { ProbeLanes<Avx512Lanes>(in, out); }
}  // namespace smeartrace::testing
