// The fast schedule's loops on four SSE2 lanes, the x86-64 baseline.
#include "fast/blur_loop_body.h"
#include "fast/filter_loop_body.h"
#include "fast/lanes_sse2.h"
#include "fast/scan_loop_body.h"
#include "fast/vector_loops.h"

namespace smeartrace::fast {
const VectorLoops kSse2Loops{"sse2", Sse2Lanes::kLanes,
                             &ScanTileBody<Sse2Lanes>,    // field
                             &NearestRunBody<Sse2Lanes>,  // field
                             &FilterLineBody<Sse2Lanes>,  // smoothing
                             BlurLoopsOf<Sse2Lanes>()};   // blur
}  // namespace smeartrace::fast
