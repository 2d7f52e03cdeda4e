// The fast schedule's loops on eight AVX2 lanes. This file alone is compiled with -mavx2; it
// includes only the loop bodies, the intrinsics and plain records, so nothing built here is
// shared with code that runs on processors without AVX2, and it is called only after the
// run-time check (vector_loops.cpp).
#include "fast/blur_loop_body.h"
#include "fast/filter_loop_body.h"
#include "fast/lanes_avx2.h"
#include "fast/scan_loop_body.h"
#include "fast/vector_loops.h"

namespace smeartrace::fast {
const VectorLoops kAvx2Loops{"avx2", Avx2Lanes::kLanes,
                             &ScanTileBody<Avx2Lanes>,    // field
                             &NearestRunBody<Avx2Lanes>,  // field
                             &FilterLineBody<Avx2Lanes>,  // smoothing
                             BlurLoopsOf<Avx2Lanes>()};   // blur
}  // namespace smeartrace::fast
