// The fast schedule's loops on sixteen AVX-512 lanes. This file alone is compiled with -mavx512f
// and is called only after the run-time check (see kernels_avx2.cpp). The nearest-sample scan
// keeps eight lanes: its tiles are eight pixels wide.
#if defined(__GNUC__) && !defined(__clang__)
// GCC 12's AVX-512 headers start some results from a deliberately undefined register, which its
// own flow analysis then reports as uninitialised.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#include "kernel_bodies.h"
#include "lanes_avx2.h"
#include "lanes_avx512.h"

namespace smeartrace::fast {
namespace {
constexpr KernelSet WithEightLaneScan(KernelSet set) {
  set.scan_tile = &ScanTileBody<Avx2Lanes>;
  return set;
}
}  // namespace

const KernelSet kAvx512Kernels = WithEightLaneScan(MakeKernelSet<Avx512Lanes>());
}  // namespace smeartrace::fast
