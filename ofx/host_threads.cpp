// HostThreads: every spawned thread takes the next task index until none is left; a host that
// launches fewer threads than asked (or runs the function once on the calling thread) still gets
// every task done, by whichever threads it did run.
#include "host_threads.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>

#include "float_environment.h"
#include "smeartrace_engine.h"

namespace smeartrace::ofx {
namespace {

struct Job {
  int32_t count = 0;
  const std::function<void(int32_t, int32_t)>* task = nullptr;
  int32_t slots = 1;
  std::atomic<int32_t> next{0};
  std::mutex error_mutex;
  std::exception_ptr error;
};

void RunTasks(unsigned int thread_index, unsigned int /*thread_max*/, void* arg) {
  Job& job = *static_cast<Job*>(arg);
  const PinnedFloatEnvironment pinned;
  const auto slot = static_cast<int32_t>(std::min<unsigned int>(thread_index, static_cast<unsigned int>(job.slots - 1)));
  for (int32_t index = job.next++; index < job.count; index = job.next++) {
    try {
      (*job.task)(index, slot);
    } catch (...) {
      const std::lock_guard lock(job.error_mutex);
      if (!job.error) job.error = std::current_exception();
      job.next = job.count;  // the others stop at their next task
    }
  }
}

}  // namespace

bool HostThreads::Usable(const OfxMultiThreadSuiteV1* suite) {
  return suite && suite->multiThread && suite->multiThreadNumCPUs &&
         !(suite->multiThreadIsSpawnedThread && suite->multiThreadIsSpawnedThread());
}

HostThreads::HostThreads(const OfxMultiThreadSuiteV1& suite) : suite_(suite) {
  unsigned int cpus = 1;
  if (suite_.multiThreadNumCPUs(&cpus) == kOfxStatOK) threads_ = static_cast<int32_t>(std::clamp(cpus, 1u, static_cast<unsigned>(kMostEngineThreads)));
}

void HostThreads::Run(int32_t count, const std::function<void(int32_t, int32_t)>& task,
                      const std::function<void(int32_t)>& completed) {
  if (count <= 0) return;
  Job job;
  job.count = count;
  job.task = &task;
  job.slots = threads_;
  const auto wanted = static_cast<unsigned int>(std::min(count, threads_));
  if (wanted <= 1 || suite_.multiThread(RunTasks, wanted, &job) != kOfxStatOK) {
    // One thread, or the host could not launch any: the calling thread does the rest.
    RunTasks(0, 1, &job);
  }
  if (job.error) std::rethrow_exception(job.error);
  if (completed) completed(count);
}

}  // namespace smeartrace::ofx
