// The fast schedule's loops on sixteen AVX-512 lanes. This file alone is compiled with -mavx512f
// and is called only after the run-time check (see loops_avx2.cpp). The nearest-sample scan
// keeps eight lanes: its tiles are eight pixels wide.
#if defined(__GNUC__) && !defined(__clang__)
// GCC 12's AVX-512 headers start some results from a deliberately undefined register, which its
// own flow analysis then reports as uninitialised.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#include "fast/blur_loop_body.h"
#include "fast/filter_loop_body.h"
#include "fast/lanes_avx2.h"
#include "fast/lanes_avx512.h"
#include "fast/scan_loop_body.h"
#include "fast/vector_loops.h"

namespace smeartrace::fast {
const VectorLoops kAvx512Loops{"avx512", Avx512Lanes::kLanes,
                               &ScanTileBody<Avx2Lanes>,      // field: tiles on eight lanes,
                               &NearestRunBody<Avx512Lanes>,  // runs of samples on sixteen
                               &FilterLineBody<Avx512Lanes>,  // smoothing
                               BlurLoopsOf<Avx512Lanes>()};   // blur
}  // namespace smeartrace::fast
