// A progress bar on standard error for one render or a whole frame sequence, with an estimate of
// the time left on a sequence. Silent when standard error is not a terminal or when the user
// asked for quiet.
#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace smeartrace::cli {

class ProgressBar {
 public:
  // `units` frames, each reporting its own progress from 0 to total.
  ProgressBar(size_t units, bool enabled);
  ~ProgressBar();
  ProgressBar(const ProgressBar&) = delete;
  ProgressBar& operator=(const ProgressBar&) = delete;

  // Thread-safe: frames on different threads report at once. A unit's render is its first
  // step and its write (0 to 1) its second, each half of the unit; while the one frame of a
  // single render is written, the bar says "writing".
  void Report(size_t unit, int32_t current, int32_t total);
  void ReportWrite(size_t unit, float portion);
  // Erases the bar from the screen and stops it (call before printing anything else to
  // standard error).
  void Finish();

  // When the bar is shown: prints `line` on a line of its own above it (the bar is drawn again
  // below while work remains; once every unit is done it is not). Thread-safe; does nothing once
  // the bar has finished or when it is not shown.
  void PrintAbove(const std::string& line);

  // Whether a bar should be drawn: standard error is a terminal and quiet was not asked for.
  static bool WantedOnStderr(bool quiet);

  // The estimate of the time left that a sequence's bar shows, "~1m 05s left", from the time
  // spent so far and the fraction done (0..1): the same pace for the rest. Empty while too
  // little is done to tell (under 1% or under half a second) and once all is done.
  static std::string TimeLeft(double elapsed_seconds, double fraction);

 private:
  void DrawLocked(bool force);
  bool AllDoneLocked() const;

  std::mutex mutex_;
  bool enabled_;
  bool drawn_ = false;
  std::vector<double> fraction_;  // per unit, 0..1
  std::vector<double> written_;   // per unit, the write step's part of it, 0..1
  int last_permille_ = -1;
  std::chrono::steady_clock::time_point last_draw_{};
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

}  // namespace smeartrace::cli
