// Adds the wall-clock time since the last mark to a phase of the caller's PhaseTimings, when the
// caller asked for them; costs nothing otherwise.
#pragma once

#include <chrono>

#include "phase_timings.h"

namespace smeartrace {

class PhaseClock {
 public:
  explicit PhaseClock(PhaseTimings* timings) : timings_(timings), last_(Now()) {}
  void Mark(Phase phase) {
    if (!timings_) return;
    const auto now = Now();
    (*timings_)[phase] += std::chrono::duration<double>(now - last_).count();
    last_ = now;
  }

 private:
  static std::chrono::steady_clock::time_point Now() { return std::chrono::steady_clock::now(); }
  PhaseTimings* timings_;
  std::chrono::steady_clock::time_point last_;
};

}  // namespace smeartrace
