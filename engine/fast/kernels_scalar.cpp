// The fast schedule's loops with one lane: the path for processors without x86 vectors.
#include "kernel_bodies.h"

namespace smeartrace::fast {
const KernelSet kScalarKernels = MakeKernelSet<ScalarLanes>();
}  // namespace smeartrace::fast
