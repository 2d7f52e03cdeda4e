// The engine's tasks on the host's threads, through its multithread suite, so the plug-in uses
// the threads the host grants it rather than starting its own.
#pragma once

#include "ofx_api.h"
#include "task_runner.h"

namespace smeartrace::ofx {

class HostThreads final : public TaskRunner {
 public:
  explicit HostThreads(const OfxMultiThreadSuiteV1& suite);

  int32_t size() const override { return threads_; }
  void Run(int32_t count, const std::function<void(int32_t index, int32_t slot)>& task,
           const std::function<void(int32_t prefix)>& completed = {}) override;

  // True when the host offers the suite and this thread may ask it for threads (not one of
  // the threads it spawned: the suite does not nest).
  static bool Usable(const OfxMultiThreadSuiteV1* suite);

 private:
  const OfxMultiThreadSuiteV1& suite_;
  int32_t threads_ = 1;
};

}  // namespace smeartrace::ofx
