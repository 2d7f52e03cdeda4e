// Run-time choice of the vector path. The compiler's CPU probe also checks that the system
// saves the ymm (and zmm) registers, so AVX2 or AVX-512 is never chosen where the OS would fault on it.
#include "cpu_features.h"

namespace smeartrace {

#if defined(__x86_64__) || defined(_M_X64)
#define SMEARTRACE_X86 1
#endif

bool CpuHasAvx2() {
#if defined(SMEARTRACE_X86) && (defined(__GNUC__) || defined(__clang__))
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2");
#else
  return false;
#endif
}

bool CpuHasAvx512() {
#if defined(SMEARTRACE_X86) && (defined(__GNUC__) || defined(__clang__))
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx512f");
#else
  return false;
#endif
}

VectorPath ChooseVectorPath(VectorIsa wish) {
#if defined(SMEARTRACE_X86)
  switch (wish) {
    case VectorIsa::kScalar:
      return VectorPath::kScalar;
    case VectorIsa::kBaseline:
      return VectorPath::kSse2;
    case VectorIsa::kBest:
      if (CpuHasAvx512()) return VectorPath::kAvx512;
      [[fallthrough]];
    case VectorIsa::kAvx2:
      break;
  }
  return CpuHasAvx2() ? VectorPath::kAvx2 : VectorPath::kSse2;
#else
  (void)wish;
  return VectorPath::kScalar;
#endif
}

}  // namespace smeartrace
