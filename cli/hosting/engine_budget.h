// The renderer's answer to the module's execution question: the engine threads for the render on
// this thread and, with --timings, where its phase times go. Set for the length of one render.
#pragma once

#include <cstdint>

namespace smeartrace::cli {

// Engine phase times of one frame, in seconds.
struct EnginePhaseSeconds {
  double tessellation = 0.0, field = 0.0, smoothing = 0.0, blur = 0.0;
};

class ScopedEngineBudget {
 public:
  // `threads` 0 means one per core; `timings` may be null.
  ScopedEngineBudget(int32_t threads, EnginePhaseSeconds* timings);
  ~ScopedEngineBudget();
  ScopedEngineBudget(const ScopedEngineBudget&) = delete;
  ScopedEngineBudget& operator=(const ScopedEngineBudget&) = delete;

 private:
  int32_t threads_;
  EnginePhaseSeconds* timings_;
  const ScopedEngineBudget* outer_;
  friend struct EngineBudgetAccess;
};

}  // namespace smeartrace::cli
