// What the fast schedule needs from whoever runs its tasks: a fixed number of threads and one
// call that runs a numbered set of tasks on them. The engine's own thread pool is one; a host
// that lends its own threads (an OpenFX host's multithread suite) is another.
#pragma once

#include <cstdint>
#include <functional>

namespace smeartrace {

class TaskRunner {
 public:
  virtual ~TaskRunner() = default;

  // Threads that take part in Run; `slot` values passed to a task are below it.
  virtual int32_t size() const = 0;

  // Runs task(index, slot) for every index in [0, count) and returns when every task is done.
  // Each task runs under the engine's pinned float environment. `completed(prefix)` runs on the
  // calling thread only, as the number of tasks finished without a gap from index 0 grows (a
  // runner that cannot tell may call it once, with `count`, at the end).
  virtual void Run(int32_t count, const std::function<void(int32_t index, int32_t slot)>& task,
                   const std::function<void(int32_t prefix)>& completed = {}) = 0;
};

}  // namespace smeartrace
