// The processor's float control state while the engine works: rounding to nearest, subnormal
// numbers kept (no flush-to-zero, no denormals-are-zero), every exception masked. A host owns the
// thread it calls us on and may run it otherwise; under another state the same render would give
// other bits. The caller's state comes back when the outermost holder ends, so ours never leaks
// out, and callbacks into the caller run under the caller's own state.
#pragma once

#include <cstdint>
#include <utility>

namespace smeartrace {

// Pins the state for its lifetime. Nests: an inner holder on the same thread keeps the pinned
// state and remembers the caller's state of the outermost one.
class PinnedFloatEnvironment {
 public:
  PinnedFloatEnvironment() noexcept;
  ~PinnedFloatEnvironment();
  PinnedFloatEnvironment(const PinnedFloatEnvironment&) = delete;
  PinnedFloatEnvironment& operator=(const PinnedFloatEnvironment&) = delete;

  // Runs `call` (a call back into the caller) under the state the outermost holder found, then
  // pins ours again, so whatever the callee does to the state cannot reach our arithmetic.
  template <class Call>
  static void CallAsCaller(Call&& call) {
    const Repin repin;
    std::forward<Call>(call)();
  }

 private:
  struct Repin {
    Repin() noexcept;
    ~Repin();
  };
  uint32_t saved_;
};

// The processor's float control word as it is now (MXCSR on x86; the rounding mode elsewhere),
// and a way to set it: for tests that play a host with its own settings.
uint32_t CurrentFloatControl() noexcept;
void SetFloatControl(uint32_t control) noexcept;

// Control words a host may leave behind on x86: flush-to-zero and denormals-are-zero on, and
// rounding toward zero. 0 where the platform has no such bits.
extern const uint32_t kFlushToZeroControl;
extern const uint32_t kRoundTowardZeroControl;

}  // namespace smeartrace
