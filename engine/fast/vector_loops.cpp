// The run-time choice of the vector loops. The compiler's processor probe also checks that the
// system saves the ymm (and zmm) registers, so AVX2 or AVX-512 is never chosen where the system
// would fault on it.
#include "fast/vector_loops.h"

#include "smeartrace_engine.h"

namespace smeartrace::fast {

namespace {

#if defined(__x86_64__) || defined(_M_X64)
// Whether the processor and the system both support AVX2 (ymm state saved), and likewise the
// AVX-512 foundation (zmm and mask state saved).
bool HasAvx2() {
#if defined(__GNUC__) || defined(__clang__)
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2");
#else
  return false;
#endif
}

bool HasAvx512() {
#if defined(__GNUC__) || defined(__clang__)
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx512f");
#else
  return false;
#endif
}
#endif

}  // namespace

const VectorLoops& ChooseVectorLoops(VectorIsa wish) {
#if defined(__x86_64__) || defined(_M_X64)
  switch (wish) {
    case VectorIsa::kScalar:
      return kScalarLoops;
    case VectorIsa::kBaseline:
      return kSse2Loops;
    case VectorIsa::kBest:
      if (HasAvx512()) return kAvx512Loops;
      [[fallthrough]];
    case VectorIsa::kAvx2:
      break;
  }
  return HasAvx2() ? kAvx2Loops : kSse2Loops;
#else
  (void)wish;
  return kScalarLoops;
#endif
}

}  // namespace smeartrace::fast
