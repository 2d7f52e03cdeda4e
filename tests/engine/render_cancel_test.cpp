// The cancel check of ExecutionOptions: a check that never says stop leaves every bit as a render
// without one gives, at every thread count and in both schedules; a check that says stop at its
// first, a middle or its last question ends the render there, with nothing reported after it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "smeartrace_engine.h"
#include "test_images.h"

namespace smeartrace {
namespace {

using testing::Pattern;
using testing::Smooth;
using testing::TestImage;

// Tall enough for several bands of the fast schedule and several row reports of both.
constexpr int32_t kWidth = 40;
constexpr int32_t kHeight = 330;

const PF_PathVertex kPath[] = {Smooth(4, 10, 4, 10, 30, 60), Smooth(20, 160, 0, 120, 40, 200),
                               Smooth(36, 320, 36, 300, 36, 320)};

BlurSettings Settings() {
  BlurSettings s;
  s.amount = 30.0f;
  s.samples = 12;
  return s;
}

struct Schedules {
  const char* name;
  Schedule schedule;
  int32_t threads;
};
const Schedules kSchedules[] = {
    {"reference", Schedule::kReference, 1}, {"fast, 1 thread", Schedule::kFast, 1},
    {"fast, 2 threads", Schedule::kFast, 2}, {"fast, 3 threads", Schedule::kFast, 3}};

template <typename T>
TestImage<T> Render(double max, ExecutionOptions options, std::vector<int32_t>* reports = nullptr) {
  TestImage<T> in = Pattern<T>(kWidth, kHeight, max);
  TestImage<T> out(kWidth, kHeight);
  RunBlurEngine<TestImage<T>::depth()>(
      [&](int32_t current, int32_t) {
        if (reports) reports->push_back(current);
      },
      kPath, in.view(), out.view(), Settings(), options);
  return out;
}

template <typename T>
void ExpectSameBitsWithACheckThatNeverStops(double max) {
  for (const Schedules& s : kSchedules) {
    ExecutionOptions plain;
    plain.schedule = s.schedule;
    plain.threads = s.threads;
    ExecutionOptions checked = plain;
    int asked = 0;
    const std::thread::id caller = std::this_thread::get_id();
    checked.cancel = [&] {
      EXPECT_EQ(std::this_thread::get_id(), caller) << s.name;
      ++asked;
      return false;
    };
    std::vector<int32_t> plain_reports, checked_reports;
    EXPECT_TRUE(Render<T>(max, plain, &plain_reports).same_pixels(Render<T>(max, checked, &checked_reports))) << s.name;
    EXPECT_EQ(plain_reports, checked_reports) << s.name;
    // Asked at least before every band's blur and after every row report.
    EXPECT_GE(asked, kHeight / 50) << s.name;
  }
}

TEST(RenderCancel, ACheckThatNeverStopsKeepsEveryBit) {
  ExpectSameBitsWithACheckThatNeverStops<uint8_t>(255);
  ExpectSameBitsWithACheckThatNeverStops<uint16_t>(65535);
  ExpectSameBitsWithACheckThatNeverStops<float>(1.0);
}

// How many times a whole render asks the check.
int QuestionsInAWholeRender(const ExecutionOptions& base) {
  ExecutionOptions options = base;
  int asked = 0;
  options.cancel = [&] {
    ++asked;
    return false;
  };
  Render<uint8_t>(255, options);
  return asked;
}

TEST(RenderCancel, StopsAtTheFirstAMiddleAndTheLastQuestion) {
  for (const Schedules& s : kSchedules) {
    ExecutionOptions base;
    base.schedule = s.schedule;
    base.threads = s.threads;
    const int whole = QuestionsInAWholeRender(base);
    ASSERT_GE(whole, 3) << s.name;
    const TestImage<uint8_t> finished = Render<uint8_t>(255, base);
    for (const int stop_at : {1, whole / 2, whole}) {
      SCOPED_TRACE(std::string(s.name) + ", stop at question " + std::to_string(stop_at) + " of " +
                   std::to_string(whole));
      ExecutionOptions options = base;
      int asked = 0;
      std::vector<int32_t> reports;
      options.cancel = [&] {
        reports.push_back(-1);  // marks where the question came among the reports
        return ++asked >= stop_at;
      };
      TestImage<uint8_t> in = Pattern<uint8_t>(kWidth, kHeight, 255);
      TestImage<uint8_t> out(kWidth, kHeight);
      out.fill(7, 7, 7, 7);
      const TestImage<uint8_t> untouched = out;
      EXPECT_THROW(RunBlurEngine<PixelDepth::kArgb8>([&](int32_t current, int32_t) { reports.push_back(current); },
                                                     kPath, in.view(), out.view(), Settings(), options),
                   RenderCancelled);
      // Not asked again once it said stop, and nothing reported after it.
      EXPECT_EQ(asked, stop_at);
      ASSERT_FALSE(reports.empty());
      EXPECT_EQ(reports.back(), -1);
      EXPECT_EQ(std::count(reports.begin(), reports.end(), 100), 0);
      if (stop_at == 1) {
        EXPECT_TRUE(out.same_pixels(untouched)) << "nothing written before the first question";
      }
      // Rows not written hold what they held; rows written hold the finished render's values.
      int32_t written_rows = 0;
      for (int32_t y = 0; y < kHeight; ++y) {
        const bool same_as_finished =
            std::memcmp(out.at(0, y), finished.at(0, y), static_cast<size_t>(kWidth) * 4) == 0;
        const bool same_as_before = std::memcmp(out.at(0, y), untouched.at(0, y), static_cast<size_t>(kWidth) * 4) == 0;
        EXPECT_TRUE(same_as_finished || same_as_before) << "row " << y;
        written_rows += same_as_finished && !same_as_before;
      }
      if (stop_at == 1) {
        EXPECT_EQ(written_rows, 0);
      }
      if (stop_at == whole / 2 && stop_at > 1) {
        EXPECT_LT(written_rows, kHeight);
      }
    }
  }
}

}  // namespace
}  // namespace smeartrace
