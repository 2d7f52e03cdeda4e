// The lane probe on ScalarLanes, compiled with the build's own flags, as the engine's loops_scalar.cpp is;
// called only when the processor has the instructions.
#include "fast/lanes_scalar.h"
#include "lane_probe_body.h"

namespace smeartrace::testing {
void ProbeScalarLanes(const LaneProbeInputs& in, LaneProbeResults& out) { ProbeLanes<ScalarLanes>(in, out); }
}  // namespace smeartrace::testing
