// The renderer's answer to the module's execution question: the engine threads for the render on
// this thread and, with --timings, where its phase times go. Set for the length of one render.
#pragma once

#include <cstdint>

#include "phase_timings.h"

namespace smeartrace::cli {

class ScopedEngineBudget {
 public:
  // `threads` 0 means one per core; `timings` may be null.
  ScopedEngineBudget(int32_t threads, PhaseTimings* timings);
  ~ScopedEngineBudget();
  ScopedEngineBudget(const ScopedEngineBudget&) = delete;
  ScopedEngineBudget& operator=(const ScopedEngineBudget&) = delete;

 private:
  int32_t threads_;
  PhaseTimings* timings_;
  const ScopedEngineBudget* outer_;
  friend struct EngineBudgetAccess;
};

}  // namespace smeartrace::cli
