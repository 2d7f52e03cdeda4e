// A small pool of worker threads that runs the bands of one render at a time. The calling thread
// works too and is the only one that reports progress, so a host's callbacks never see a worker.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "task_runner.h"

namespace smeartrace {

class ThreadPool final : public TaskRunner {
 public:
  // `threads` in all, the calling thread included: threads - 1 workers are started (fewer when
  // the system refuses one; none where the platform has no threads).
  explicit ThreadPool(int32_t threads);
  ~ThreadPool();
  ThreadPool(const ThreadPool&) = delete;
  ThreadPool& operator=(const ThreadPool&) = delete;

  // Threads that take part in Run: the workers and the caller.
  int32_t size() const override { return static_cast<int32_t>(workers_.size()) + 1; }

  // Runs task(index, slot) for every index in [0, count), on the workers and the calling thread;
  // `slot` in [0, size()) names the thread, for per-thread scratch. Returns when every task is done.
  // `completed(prefix)` runs on the calling thread only, each time the number of tasks finished
  // without a gap from index 0 grows. One Run at a time: concurrent callers take turns.
  void Run(int32_t count, const std::function<void(int32_t index, int32_t slot)>& task,
           const std::function<void(int32_t prefix)>& completed = {}) override;

 private:
  void WorkerLoop(int32_t slot);
  // Takes the next task of the job, if there is one, and runs it with the lock released.
  bool RunOneTask(std::unique_lock<std::mutex>& lock, int32_t slot);
  // Takes tasks until none is left; returns after the last one it took.
  void Work(int32_t slot);

  std::mutex run_mutex_;  // one Run at a time
  std::mutex mutex_;
  std::condition_variable wake_;  // workers: a new job or shutdown
  std::condition_variable done_;  // caller: a task finished
  std::vector<std::thread> workers_;
  bool stop_ = false;
  uint64_t generation_ = 0;

  // The current job, guarded by mutex_.
  const std::function<void(int32_t, int32_t)>* task_ = nullptr;
  int32_t count_ = 0;
  int32_t next_ = 0;
  int32_t finished_ = 0;
  int32_t busy_workers_ = 0;
  std::vector<uint8_t> finished_flags_;
  std::exception_ptr error_;
};

// Threads in all for an engine call: `requested`, or one per core when it is 0 or less.
int32_t ResolveThreadCount(int32_t requested);

}  // namespace smeartrace
