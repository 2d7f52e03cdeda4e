// The float control state: MXCSR on x86-64 (which holds rounding, flush-to-zero,
// denormals-are-zero and the exception masks for all SSE and AVX arithmetic, the only float
// arithmetic the engine does there); the C library's rounding mode on other processors.
#include "float_environment.h"

#if defined(__x86_64__) || defined(_M_X64)
#include <xmmintrin.h>
#define SMEARTRACE_MXCSR 1
#else
#include <cfenv>
#endif

namespace smeartrace {
namespace {

#ifdef SMEARTRACE_MXCSR
// MXCSR with every exception masked (bits 7-12), rounding to nearest (bits 13-14 clear),
// flush-to-zero (bit 15) and denormals-are-zero (bit 6) off, no flag raised: the state a
// process starts with.
constexpr uint32_t kPinnedControl = 0x1F80;
#else
constexpr uint32_t kPinnedControl = FE_TONEAREST;
#endif

// The caller's state found by the outermost holder on this thread, and how deep the nesting is.
thread_local uint32_t t_caller_control = 0;
thread_local int t_depth = 0;

}  // namespace

#ifdef SMEARTRACE_MXCSR
const uint32_t kFlushToZeroControl = 0x1F80 | 0x8000 | 0x0040;
const uint32_t kRoundTowardZeroControl = 0x1F80 | 0x6000;
uint32_t CurrentFloatControl() noexcept { return _mm_getcsr(); }
void SetFloatControl(uint32_t control) noexcept { _mm_setcsr(control); }
#else
const uint32_t kFlushToZeroControl = 0;
const uint32_t kRoundTowardZeroControl = 0;
uint32_t CurrentFloatControl() noexcept { return static_cast<uint32_t>(std::fegetround()); }
void SetFloatControl(uint32_t control) noexcept { std::fesetround(static_cast<int>(control)); }
#endif

PinnedFloatEnvironment::PinnedFloatEnvironment() noexcept : saved_(CurrentFloatControl()) {
  if (t_depth++ == 0) t_caller_control = saved_;
  SetFloatControl(kPinnedControl);
}

PinnedFloatEnvironment::~PinnedFloatEnvironment() {
  --t_depth;
  SetFloatControl(saved_);
}

PinnedFloatEnvironment::Repin::Repin() noexcept {
  if (t_depth > 0) SetFloatControl(t_caller_control);
}

PinnedFloatEnvironment::Repin::~Repin() {
  if (t_depth > 0) SetFloatControl(kPinnedControl);
}

}  // namespace smeartrace
