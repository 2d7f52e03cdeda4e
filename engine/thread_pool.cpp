// Worker threads fed from a shared task counter under one mutex. Tasks are coarse (bands of
// rows, strips of columns), so a lock per task costs nothing measurable.
#include "thread_pool.h"

#include <algorithm>
#include <system_error>

#include "float_environment.h"
#include "smeartrace_engine.h"

namespace smeartrace {

namespace {

// WebAssembly built without thread support has std::thread but cannot start one.
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
constexpr bool kCanStartThreads = false;
#else
constexpr bool kCanStartThreads = true;
#endif

constexpr int32_t kMostThreads = kMostEngineThreads;

}  // namespace

int32_t ResolveThreadCount(int32_t requested) {
  if (!kCanStartThreads) return 1;
  int32_t n = requested;
  if (n <= 0) n = static_cast<int32_t>(std::min<unsigned>(std::thread::hardware_concurrency(), kMostThreads));
  return std::clamp(n, 1, kMostThreads);
}

ThreadPool::ThreadPool(int32_t threads) {
  const int32_t wanted = kCanStartThreads ? std::clamp(threads, 1, kMostThreads) - 1 : 0;
  workers_.reserve(static_cast<size_t>(wanted));
  for (int32_t i = 0; i < wanted; ++i) {
    try {
      workers_.emplace_back([this, slot = i + 1] { WorkerLoop(slot); });
    } catch (const std::system_error&) {
      break;  // run with the threads there are
    }
  }
}

ThreadPool::~ThreadPool() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  for (std::thread& t : workers_) t.join();
}

bool ThreadPool::RunOneTask(std::unique_lock<std::mutex>& lock, int32_t slot) {
  if (next_ >= count_) return false;
  const int32_t index = next_++;
  const auto* task = task_;
  lock.unlock();
  std::exception_ptr error;
  try {
    (*task)(index, slot);
  } catch (...) {
    error = std::current_exception();  // kept until every task has finished with the job
  }
  lock.lock();
  if (error && !error_) error_ = error;
  finished_flags_[static_cast<size_t>(index)] = 1;
  ++finished_;
  done_.notify_all();
  return true;
}

void ThreadPool::Work(int32_t slot) {
  std::unique_lock lock(mutex_);
  while (RunOneTask(lock, slot)) {
  }
}

void ThreadPool::WorkerLoop(int32_t slot) {
  // A worker runs only engine work: the engine's float state for its whole life, whatever state
  // the thread that started it had.
  const PinnedFloatEnvironment pinned;
  uint64_t seen = 0;
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [&] { return stop_ || generation_ != seen; });
    if (stop_) return;
    seen = generation_;
    ++busy_workers_;
    lock.unlock();
    Work(slot);
    lock.lock();
    --busy_workers_;
    done_.notify_all();
  }
}

void ThreadPool::Run(int32_t count, const std::function<void(int32_t, int32_t)>& task,
                     const std::function<void(int32_t)>& completed) {
  if (count <= 0) return;
  std::lock_guard run_lock(run_mutex_);
  {
    std::lock_guard lock(mutex_);
    finished_flags_.assign(static_cast<size_t>(count), 0);  // may throw: nothing has run yet
    task_ = &task;
    count_ = count;
    next_ = 0;
    finished_ = 0;
    error_ = nullptr;
    ++generation_;
  }
  if (!workers_.empty()) wake_.notify_all();

  int32_t reported = 0;
  auto report = [&](std::unique_lock<std::mutex>& lock) {
    int32_t prefix = reported;
    while (prefix < count_ && finished_flags_[static_cast<size_t>(prefix)]) ++prefix;
    if (prefix == reported || !completed) {
      reported = prefix;
      return;
    }
    reported = prefix;
    lock.unlock();
    std::exception_ptr error;
    try {
      completed(prefix);
    } catch (...) {
      error = std::current_exception();  // kept until every task has finished with the job
    }
    lock.lock();
    if (error && !error_) error_ = error;
  };

  std::unique_lock lock(mutex_);
  while (RunOneTask(lock, 0)) report(lock);
  for (;;) {
    report(lock);
    if (finished_ == count_ && busy_workers_ == 0) break;
    done_.wait(lock);
  }
  report(lock);
  task_ = nullptr;
  count_ = 0;
  next_ = 0;
  if (error_) {
    std::exception_ptr error = error_;
    error_ = nullptr;
    lock.unlock();
    std::rethrow_exception(error);
  }
}

}  // namespace smeartrace
