// Which vector instructions the fast schedule runs with, decided once per call from the
// processor and the caller's wish. Every choice gives the same bits; only the speed differs.
#pragma once

#include "smeartrace_engine.h"

namespace smeartrace {

enum class VectorPath { kScalar, kSse2, kAvx2 };

// True when the processor and the operating system both support AVX2 (ymm state saved).
bool CpuHasAvx2();

// The path for `wish` on this machine.
VectorPath ChooseVectorPath(VectorIsa wish);

}  // namespace smeartrace
