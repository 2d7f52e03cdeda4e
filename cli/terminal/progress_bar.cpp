// Redraws in place with a carriage return, at most a few times a second and only when the
// shown value changes, so that per-row progress reports cost next to nothing.
#include "progress_bar.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "standard_error.h"

namespace smeartrace::cli {

ProgressBar::ProgressBar(size_t units, bool enabled) : enabled_(enabled), fraction_(units, 0.0), written_(units, 0.0) {}

ProgressBar::~ProgressBar() { Finish(); }

bool ProgressBar::WantedOnStderr(bool quiet) { return !quiet && ::isatty(STDERR_FILENO); }

std::string ProgressBar::TimeLeft(double elapsed_seconds, double fraction) {
  if (!(fraction >= 0.01 && fraction < 1.0) || !(elapsed_seconds >= 0.5)) return "";
  const double left = elapsed_seconds * (1.0 - fraction) / fraction;
  if (!(left < 1e8)) return "";
  const long seconds = std::lround(left);
  char text[48];
  if (seconds < 60) {
    std::snprintf(text, sizeof text, "~%lds left", seconds);
  } else if (seconds < 3600) {
    std::snprintf(text, sizeof text, "~%ldm %02lds left", seconds / 60, seconds % 60);
  } else {
    std::snprintf(text, sizeof text, "~%ldh %02ldm left", seconds / 3600, seconds / 60 % 60);
  }
  return text;
}

void ProgressBar::Report(size_t unit, int32_t current, int32_t total) {
  if (!enabled_ || unit >= fraction_.size() || total <= 0) return;
  std::lock_guard lock(mutex_);
  fraction_[unit] = 0.5 * std::clamp(static_cast<double>(current) / total, 0.0, 1.0) + 0.5 * written_[unit];
  DrawLocked(false);
}

void ProgressBar::ReportWrite(size_t unit, float portion) {
  if (!enabled_ || unit >= fraction_.size()) return;
  std::lock_guard lock(mutex_);
  written_[unit] = std::clamp(static_cast<double>(portion), 0.0, 1.0);
  fraction_[unit] = 0.5 + 0.5 * written_[unit];
  DrawLocked(false);
}

void ProgressBar::Finish() {
  std::lock_guard lock(mutex_);
  if (enabled_ && drawn_) {
    // The bar is erased rather than left at 100%: what follows (warnings, timings, the prompt)
    // starts on a clean line below the last summary.
    WriteStandardError("\r\033[K");
  }
  drawn_ = false;
  enabled_ = false;
}

void ProgressBar::PrintAbove(const std::string& line) {
  std::lock_guard lock(mutex_);
  if (!enabled_) return;
  // Carriage return and erase-line clear the bar before the text takes its place.
  WriteStandardError("\r\033[K" + line + "\n");
  // Once everything is done the bar is not drawn again under the line: the last summary is the
  // last thing on the screen.
  if (drawn_ && !AllDoneLocked()) {
    DrawLocked(true);
  } else {
    drawn_ = false;
  }
}

bool ProgressBar::AllDoneLocked() const {
  for (double f : fraction_) {
    if (f < 1.0) return false;
  }
  return true;
}

void ProgressBar::DrawLocked(bool force) {
  double sum = 0.0;
  size_t done = 0;
  for (double f : fraction_) {
    sum += f;
    done += f >= 1.0;
  }
  const double fraction = fraction_.empty() ? 1.0 : sum / static_cast<double>(fraction_.size());
  const int permille = static_cast<int>(fraction * 1000.0);
  const auto now = std::chrono::steady_clock::now();
  if (!force && (permille == last_permille_ || (now - last_draw_ < std::chrono::milliseconds(100) && permille < 1000))) {
    return;
  }
  last_permille_ = permille;
  last_draw_ = now;

  constexpr int kWidth = 30;
  const int filled = static_cast<int>(fraction * kWidth);
  char bar[kWidth + 1];
  for (int i = 0; i < kWidth; ++i) bar[i] = i < filled ? '#' : '-';
  bar[kWidth] = '\0';
  char text[160];
  if (fraction_.size() > 1) {
    const std::string left = TimeLeft(std::chrono::duration<double>(now - start_).count(), fraction);
    // \033[K clears what a longer line drawn before left behind.
    std::snprintf(text, sizeof text, "\r[%s] %3d%%  frames %zu/%zu%s%s\033[K", bar, permille / 10, done,
                  fraction_.size(), left.empty() ? "" : "  ", left.c_str());
  } else {
    const bool writing = fraction_[0] >= 0.5 && fraction_[0] < 1.0;
    std::snprintf(text, sizeof text, "\r[%s] %3d%%%s\033[K", bar, permille / 10, writing ? "  writing" : "");
  }
  WriteStandardError(text);
  drawn_ = true;
}

}  // namespace smeartrace::cli
