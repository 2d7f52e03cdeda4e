// The fast schedule's loops with one lane: the set for processors without x86 vectors.
#include "fast/blur_loop_body.h"
#include "fast/filter_loop_body.h"
#include "fast/scan_loop_body.h"
#include "fast/vector_loops.h"

namespace smeartrace::fast {
const VectorLoops kScalarLoops{"scalar", ScalarLanes::kLanes,
                               &ScanTileBody<ScalarLanes>,    // field
                               &NearestRunBody<ScalarLanes>,  // field
                               &FilterLineBody<ScalarLanes>,  // smoothing
                               BlurLoopsOf<ScalarLanes>()};   // blur
}  // namespace smeartrace::fast
