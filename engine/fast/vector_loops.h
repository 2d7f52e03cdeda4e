// The fast schedule's vector loops, one set per instruction set (SSE2, AVX2 and AVX-512 on x86-64,
// one plain lane elsewhere), each set holding the loops of the three phases that have them, and
// the one choice of a set for the caller's wish and this processor. Each set is compiled in a file
// of its own (loops_<set>.cpp) with only that set's instructions enabled; those files include the
// loop bodies, the lane types and the plain records here, and nothing with an inline function
// that other files share, so no code built for AVX2 or AVX-512 can be linked where it does not run.
#pragma once

#include <cstdint>

#include "fast/blur_loop.h"
#include "fast/filter_loop.h"
#include "fast/scan_loop.h"

namespace smeartrace {
enum class VectorIsa : int32_t;  // smeartrace_engine.h; not included, to keep this header plain
}

namespace smeartrace::fast {

struct VectorLoops {
  const char* name;    // "scalar", "sse2", "avx2" or "avx512"
  int32_t lanes;       // floats per vector of the smoothing and blur loops
  ScanTileFn scan_tile;      // the field phase (nearest_sample_search.cpp): tiles,
  NearestRunFn nearest_run;  // and pixels on their own along runs of samples
  FilterLineFn filter_line;  // the smoothing phase (smoothing_bands.cpp)
  BlurLoops blur;            // the blur phase (blur_bands.cpp)
};

extern const VectorLoops kScalarLoops;
#if defined(__x86_64__) || defined(_M_X64)
extern const VectorLoops kSse2Loops;
extern const VectorLoops kAvx2Loops;
extern const VectorLoops kAvx512Loops;
#endif

// The loops for `wish` on this processor: kBest takes AVX-512 where the processor and the system
// support it, else AVX2, else the baseline; kAvx2 goes no wider than AVX2; kBaseline is SSE2 on
// x86-64; kScalar is one plain lane. Every set gives the same bits.
const VectorLoops& ChooseVectorLoops(VectorIsa wish);

}  // namespace smeartrace::fast
