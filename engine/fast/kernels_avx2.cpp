// The fast schedule's loops on eight AVX2 lanes. This file alone is compiled with -mavx2; it
// includes only the intrinsics and plain records, so nothing built here is shared with code that
// runs on processors without AVX2, and it is called only after the run-time check.
#include "kernel_bodies.h"
#include "lanes_avx2.h"

namespace smeartrace::fast {
const KernelSet kAvx2Kernels = MakeKernelSet<Avx2Lanes>();
}  // namespace smeartrace::fast
