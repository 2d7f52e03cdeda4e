// The estimate of the time left that a sequence's progress bar shows.
#include <cmath>

#include <gtest/gtest.h>

#include "terminal/progress_bar.h"

namespace smeartrace::cli {
namespace {

// Each case expects the time left at the pace so far, elapsed × (1 − fraction) / fraction, rounded
// to the second. For example, 30 s at a quarter done leaves 90 s, shown as "~1m 30s left". An
// empty string means no estimate is shown.
TEST(ProgressBar, TimeLeftAtTheSamePace) {
  const struct {
    const char* name;
    double elapsed, fraction;
    std::string shown;
  } cases[] = {
      {"Seconds", 10, 0.5, "~10s left"},
      {"RoundedToTheSecond", 2.9, 0.5, "~3s left"},
      {"Minutes", 30, 0.25, "~1m 30s left"},
      {"MinutesPadded", 65, 0.5, "~1m 05s left"},
      {"Hours", 600, 0.1, "~1h 30m left"},
      {"TooLittleDone", 100, 0.005, ""},
      {"TooSoon", 0.2, 0.5, ""},
      {"AllDone", 40, 1.0, ""},
      {"NothingDone", 40, 0.0, ""},
      {"NotANumber", 40, std::nan(""), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ProgressBar::TimeLeft(c.elapsed, c.fraction), c.shown);
  }
}

}  // namespace
}  // namespace smeartrace::cli
