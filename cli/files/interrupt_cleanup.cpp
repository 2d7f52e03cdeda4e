// The handler may run on any thread while the others go on, so it uses only what a signal
// handler may (atomics, unlink, write, _exit). Temporary files live in a fixed table of slots:
// a writer fills a slot and marks it ready, the handler claims each ready slot before reading
// it, so a slot is never read while it is being rewritten.
#include "interrupt_cleanup.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstring>

#include "cli_error.h"
#include "files/frame_ranges.h"
#include "standard_error.h"

namespace smeartrace::cli {
namespace {

// More than the frames in flight at once can hold: at most 1024 jobs, each with a frame and a
// field picture being written, and the writer's frame.
constexpr int kSlots = 4096;
// Linux's PATH_MAX: a longer name cannot be created anyway.
constexpr size_t kPathBytes = 4096;

enum SlotState : int { kFree = 0, kFilling = 1, kReady = 2, kClaimed = 3 };

struct Slot {
  std::atomic<int> state{kFree};
  char path[kPathBytes];
};

Slot g_slots[kSlots];
std::atomic<bool> g_interrupted{false};
bool g_stderr_is_terminal = false;  // then a progress bar may be on the line: erased first
int g_stderr = STDERR_FILENO;  // the renderer's copy of it (see standard_error.h)

// The run's frames, published whole by InterruptReport.
struct RunFrames {
  const int* numbers = nullptr;
  const std::atomic<uint8_t>* finished = nullptr;
  size_t count = 0;
  InterruptLog format = InterruptLog::kText;
};
RunFrames g_run_storage;
std::atomic<const RunFrames*> g_run{nullptr};

// A line written with write(2) through a small buffer.
class SignalSafeLine {
 public:
  void Add(const char* text, size_t length) {
    for (size_t i = 0; i < length; ++i) {
      if (used_ == sizeof buffer_) Flush();
      buffer_[used_++] = text[i];
    }
  }
  void Add(const char* text) { Add(text, std::strlen(text)); }
  void Add(unsigned long long value) {
    char digits[24];
    size_t n = sizeof digits;
    do {
      digits[--n] = static_cast<char>('0' + value % 10);
      value /= 10;
    } while (value != 0);
    Add(digits + n, sizeof digits - n);
  }
  void Flush() {
    for (size_t done = 0; done < used_;) {
      const ssize_t n = ::write(g_stderr, buffer_ + done, used_ - done);
      if (n <= 0) break;  // nothing more can be said
      done += static_cast<size_t>(n);
    }
    used_ = 0;
  }

 private:
  char buffer_[512];
  size_t used_ = 0;
};

const char* SignalName(int signal) {
  switch (signal) {
    case SIGINT: return "SIGINT";
    case SIGTERM: return "SIGTERM";
    case SIGHUP: return "SIGHUP";
    default: return "a signal";
  }
}

void ReportFinished(int signal, size_t removed) {
  SignalSafeLine line;
  const RunFrames* run = g_run.load(std::memory_order_acquire);
  size_t done = 0;
  if (run) {
    for (size_t i = 0; i < run->count; ++i) done += run->finished[i].load(std::memory_order_acquire) != 0;
  }
  auto ranges = [&] {
    WriteFrameRanges(
        run->numbers, run->count, [&](size_t i) { return run->finished[i].load(std::memory_order_acquire) != 0; },
        [&](const char* text, size_t length) { line.Add(text, length); });
  };
  if (run && run->format == InterruptLog::kJson) {
    line.Add("{\"event\":\"interrupted\",\"signal\":\"");
    line.Add(SignalName(signal));
    line.Add("\",\"exit_status\":");
    line.Add(static_cast<unsigned long long>(128 + signal));
    line.Add(",\"frames\":");
    line.Add(static_cast<unsigned long long>(run->count));
    line.Add(",\"finished_count\":");
    line.Add(static_cast<unsigned long long>(done));
    line.Add(",\"finished\":\"");
    ranges();
    line.Add("\",\"unfinished_files_removed\":");
    line.Add(static_cast<unsigned long long>(removed));
    line.Add("}\n");
  } else {
    if (g_stderr_is_terminal) line.Add("\r\033[K");
    line.Add("smeartrace: interrupted by ");
    line.Add(SignalName(signal));
    if (run) {
      line.Add(": ");
      line.Add(static_cast<unsigned long long>(done));
      line.Add(" of ");
      line.Add(static_cast<unsigned long long>(run->count));
      line.Add(run->count == 1 ? " frame finished" : " frames finished");
      if (done > 0) {
        line.Add(" (");
        ranges();
        line.Add(")");
      }
    }
    line.Add("; ");
    line.Add(static_cast<unsigned long long>(removed));
    line.Add(removed == 1 ? " unfinished file removed\n" : " unfinished files removed\n");
  }
  line.Flush();
}

void OnInterrupt(int signal) {
  // The first signal does the work; a second one (Ctrl-C twice) waits for it to end the process.
  if (g_interrupted.exchange(true)) {
    for (;;) ::pause();
  }
  size_t removed = 0;
  for (Slot& slot : g_slots) {
    int ready = kReady;
    if (slot.state.compare_exchange_strong(ready, kClaimed, std::memory_order_acq_rel)) {
      removed += ::unlink(slot.path) == 0;
    }
  }
  ReportFinished(signal, removed);
  ::_exit(128 + signal);
}

}  // namespace

void InstallInterruptCleanup() {
  g_stderr_is_terminal = ::isatty(STDERR_FILENO) == 1;
  g_stderr = StandardErrorDescriptor();
  struct sigaction action {};
  action.sa_handler = OnInterrupt;
  sigfillset(&action.sa_mask);  // no other signal's handler runs in the middle of this one
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) ::sigaction(signal, &action, nullptr);
}

UnfinishedFile::UnfinishedFile(const std::filesystem::path& path) {
  const std::string& text = path.native();
  if (text.size() >= kPathBytes) throw CliError("cannot write " + text + ": the name is too long");
  for (int i = 0; i < kSlots; ++i) {
    int free = kFree;
    if (g_slots[i].state.compare_exchange_strong(free, kFilling, std::memory_order_acquire)) {
      std::memcpy(g_slots[i].path, text.c_str(), text.size() + 1);
      g_slots[i].state.store(kReady, std::memory_order_release);
      slot_ = i;
      return;
    }
  }
  throw CliError("cannot write " + text + ": too many files written at once");
}

UnfinishedFile::~UnfinishedFile() {
  // A slot the handler has claimed stays claimed: the process is ending.
  int ready = kReady;
  g_slots[slot_].state.compare_exchange_strong(ready, kFree, std::memory_order_acq_rel);
}

void UnfinishedFile::Created() const {
  if (!g_interrupted.load(std::memory_order_acquire)) return;
  ::unlink(g_slots[slot_].path);
  for (;;) ::pause();
}

InterruptReport::InterruptReport(std::vector<int> numbers, InterruptLog format)
    : numbers_(std::move(numbers)), finished_(numbers_.size()) {
  for (auto& flag : finished_) flag.store(0, std::memory_order_relaxed);
  g_run_storage = RunFrames{numbers_.data(), finished_.data(), numbers_.size(), format};
  g_run.store(&g_run_storage, std::memory_order_release);
}

InterruptReport::~InterruptReport() { g_run.store(nullptr, std::memory_order_release); }

}  // namespace smeartrace::cli
