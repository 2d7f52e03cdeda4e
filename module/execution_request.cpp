// Looks the loading program's execution function up on every render: the module keeps no state
// between commands, and a lookup costs microseconds against a render's milliseconds.
#include "execution_request.h"

#include "loading_program.h"

namespace smeartrace {

SmeartraceExecution AskLoadingProgram() noexcept {
  SmeartraceExecution request{static_cast<int32_t>(sizeof(SmeartraceExecution)), 0, nullptr};
  if (void* symbol = FindInLoadingProgram(kExecutionRequestSymbol))
    reinterpret_cast<SmeartraceExecutionRequestFn>(symbol)(&request);
  if (request.threads < 0) request.threads = 0;
  return request;
}

void HandBackTimings(const SmeartraceExecution& request, const PhaseTimings& timings) noexcept {
  if (!request.phase_seconds) return;
  for (int32_t phase = 0; phase < kPhaseCount; ++phase) request.phase_seconds[phase] += timings.seconds[phase];
}

}  // namespace smeartrace
