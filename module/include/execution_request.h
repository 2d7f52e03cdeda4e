// An optional question the module asks the program that loaded it before each render: how many
// threads the engine may use for the render on the calling thread, and where to add the time of
// each phase. A program that wants a say exports a C function of this name (found in the process
// the way the debug line sink is); hosts that export none get every core and no timings.
#pragma once

#include <cstdint>

#include "smeartrace_engine.h"

extern "C" {

// Filled in part by the module (the size), in part by the loading program.
struct SmeartraceExecution {
  int32_t struct_size;    // sizeof(SmeartraceExecution), so the record can grow
  int32_t threads;        // 0: one per core; the program may set a count
  double* phase_seconds;  // null, or one double per engine phase (Phase, phase_timings.h); its seconds are added
};

using SmeartraceExecutionRequestFn = void (*)(SmeartraceExecution*);
}

namespace smeartrace {

inline constexpr char kExecutionRequestSymbol[] = "SmeartraceExecutionRequest";

// Asks the loading program, if it offers the function; every core otherwise.
SmeartraceExecution AskLoadingProgram() noexcept;

// Adds the engine's phase times to the program's four doubles, when it asked for them.
void HandBackTimings(const SmeartraceExecution& request, const PhaseTimings& timings) noexcept;

}  // namespace smeartrace
