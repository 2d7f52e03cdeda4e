// The lane probe on Avx512Lanes, compiled with -mavx512f, as the engine's loops_avx512.cpp is;
// called only when the processor has the instructions.
#if defined(__GNUC__) && !defined(__clang__)
// GCC 12's AVX-512 headers start some results from a deliberately undefined register, which its
// own flow analysis then reports as uninitialised (as in the engine's loops_avx512.cpp).
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
#endif

#include "fast/lanes_avx512.h"
#include "lane_probe_body.h"

namespace smeartrace::testing {
void ProbeAvx512Lanes(const LaneProbeInputs& in, LaneProbeResults& out) { ProbeLanes<Avx512Lanes>(in, out); }
}  // namespace smeartrace::testing
