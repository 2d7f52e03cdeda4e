// The lane probe on Sse2Lanes, compiled with the build's own flags (SSE2 is the x86-64 baseline), as the engine's loops_sse2.cpp is;
// called only when the processor has the instructions.
#include "fast/lanes_sse2.h"
#include "lane_probe_body.h"

namespace smeartrace::testing {
void ProbeSse2Lanes(const LaneProbeInputs& in, LaneProbeResults& out) { ProbeLanes<Sse2Lanes>(in, out); }
}  // namespace smeartrace::testing
