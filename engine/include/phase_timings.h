// The phases of a render in their order, the names reports give them, and the time each took: the
// one list of phases the engine, the module's hand-back to its loading program and the renderer's
// --timings lines all go by.
#pragma once

#include <cstdint>

namespace smeartrace {

enum class Phase : int32_t { kTessellation, kField, kSmoothing, kBlur };

inline constexpr int32_t kPhaseCount = 4;

// Indexed by Phase.
inline constexpr const char* kPhaseNames[kPhaseCount] = {"tessellation", "field", "smoothing", "blur"};

// Wall-clock seconds of each phase of one render (or the sum over several), indexed by Phase.
struct PhaseTimings {
  double seconds[kPhaseCount] = {};

  double& operator[](Phase phase) { return seconds[static_cast<int32_t>(phase)]; }
  double operator[](Phase phase) const { return seconds[static_cast<int32_t>(phase)]; }
  PhaseTimings& operator+=(const PhaseTimings& other) {
    for (int32_t i = 0; i < kPhaseCount; ++i) seconds[i] += other.seconds[i];
    return *this;
  }
};

}  // namespace smeartrace
