// The fast schedule's loops on four SSE2 lanes, the x86-64 baseline.
#include "kernel_bodies.h"
#include "lanes_sse2.h"

namespace smeartrace::fast {
const KernelSet kSse2Kernels = MakeKernelSet<Sse2Lanes>();
}  // namespace smeartrace::fast
