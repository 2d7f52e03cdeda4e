// What an interrupt leaves behind. SIGINT, SIGTERM and SIGHUP (a user's Ctrl-C, a farm's
// preemption, a closed terminal) end the renderer at once; before it goes, the temporary files of
// frames still being written are removed, so a folder never keeps a partial frame, and one line
// says which frames of the run had finished (those files are complete and stay).
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <vector>

namespace smeartrace::cli {

// Installs the handlers (once, before any file is written). The process then ends with
// 128 + the signal's number: 130 for SIGINT, 143 for SIGTERM, 129 for SIGHUP.
void InstallInterruptCleanup();

// A temporary file that the interrupt handler removes while this object lives. Construct it
// before the file is created and destroy it after the file is renamed or removed.
class UnfinishedFile {
 public:
  explicit UnfinishedFile(const std::filesystem::path& path);
  ~UnfinishedFile();
  UnfinishedFile(const UnfinishedFile&) = delete;
  UnfinishedFile& operator=(const UnfinishedFile&) = delete;

  // Call right after creating the file: if an interrupt came meanwhile, the handler may have
  // passed this file already, so it is removed here and the thread waits for the process to end.
  void Created() const;

 private:
  int slot_ = -1;
};

enum class InterruptLog { kText, kJson };

// The frames of the run under way, for the interrupt's line: frame numbers in the run's order,
// marked finished one by one. One run at a time; the handler reads it while it is in place.
class InterruptReport {
 public:
  InterruptReport(std::vector<int> numbers, InterruptLog format);
  ~InterruptReport();
  InterruptReport(const InterruptReport&) = delete;
  InterruptReport& operator=(const InterruptReport&) = delete;

  void Finished(size_t index) { finished_[index].store(1, std::memory_order_release); }

 private:
  std::vector<int> numbers_;
  std::vector<std::atomic<uint8_t>> finished_;
};

}  // namespace smeartrace::cli
