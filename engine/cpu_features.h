// Which vector instructions the fast schedule runs with, decided once per call from the
// processor and the caller's wish. Every choice gives the same bits; only the speed differs.
#pragma once

#include "smeartrace_engine.h"

namespace smeartrace {

enum class VectorPath { kScalar, kSse2, kAvx2, kAvx512 };

// True when the processor and the operating system both support AVX2 (ymm state saved).
bool CpuHasAvx2();
// Likewise for the AVX-512 foundation (zmm and mask state saved).
bool CpuHasAvx512();

// The path for `wish` on this machine.
VectorPath ChooseVectorPath(VectorIsa wish);

}  // namespace smeartrace
