// The exported function the module looks up before each render, answering from the budget set on
// the calling thread (renders run one per thread, each inside its own scope).
#include "engine_budget.h"

#include "execution_request.h"

namespace smeartrace::cli {

namespace {
thread_local const ScopedEngineBudget* current = nullptr;
}

struct EngineBudgetAccess {
  static void Answer(SmeartraceExecution* request) {
    if (!current || !request || request->struct_size < static_cast<int32_t>(sizeof(SmeartraceExecution))) return;
    request->threads = current->threads_;
    if (current->timings_) request->phase_seconds = current->timings_->seconds;
  }
};

ScopedEngineBudget::ScopedEngineBudget(int32_t threads, PhaseTimings* timings)
    : threads_(threads), timings_(timings), outer_(current) {
  current = this;
}

ScopedEngineBudget::~ScopedEngineBudget() { current = outer_; }

}  // namespace smeartrace::cli

extern "C" __attribute__((visibility("default"))) void SmeartraceExecutionRequest(SmeartraceExecution* request) {
  smeartrace::cli::EngineBudgetAccess::Answer(request);
}
