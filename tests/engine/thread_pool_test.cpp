// The pool the fast schedule runs on: every task exactly once, the completed prefix reported in
// order on the calling thread, and a failing task or report rethrown only once all work is done.
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

#include "thread_pool.h"

namespace smeartrace {
namespace {

TEST(ThreadPool, RunsEveryTaskOnceAndReportsGrowingPrefixesOnTheCaller) {
  for (int32_t threads : {1, 2, 5}) {
    ThreadPool pool(threads);
    EXPECT_GE(pool.size(), 1);
    EXPECT_LE(pool.size(), threads);
    for (int32_t count : {0, 1, 3, 40}) {
      std::vector<std::atomic<int>> runs(static_cast<size_t>(count));
      std::vector<int32_t> prefixes;
      const auto caller = std::this_thread::get_id();
      pool.Run(
          count,
          [&](int32_t i, int32_t slot) {
            EXPECT_GE(slot, 0);
            EXPECT_LT(slot, pool.size());
            runs[static_cast<size_t>(i)]++;
          },
          [&](int32_t prefix) {
            EXPECT_EQ(std::this_thread::get_id(), caller);
            prefixes.push_back(prefix);
          });
      for (auto& r : runs) EXPECT_EQ(r.load(), 1);
      for (size_t i = 1; i < prefixes.size(); ++i) EXPECT_GT(prefixes[i], prefixes[i - 1]);
      if (count > 0) EXPECT_EQ(prefixes.back(), count) << threads << " threads, " << count << " tasks";
      else EXPECT_TRUE(prefixes.empty());
    }
  }
}

TEST(ThreadPool, FailuresSurfaceAfterEveryTaskHasFinished) {
  ThreadPool pool(3);
  std::atomic<int> ran{0};
  EXPECT_THROW(pool.Run(20,
                        [&](int32_t i, int32_t) {
                          ++ran;
                          if (i == 4) throw std::runtime_error("task");
                        }),
               std::runtime_error);
  EXPECT_EQ(ran.load(), 20);

  ran = 0;
  EXPECT_THROW(pool.Run(
                   20, [&](int32_t, int32_t) { ++ran; }, [](int32_t) { throw std::logic_error("report"); }),
               std::logic_error);
  EXPECT_EQ(ran.load(), 20);

  // The pool is whole afterwards.
  ran = 0;
  pool.Run(8, [&](int32_t, int32_t) { ++ran; });
  EXPECT_EQ(ran.load(), 8);
}

TEST(ThreadPool, ThreadCountDefaultsToTheCores) {
  EXPECT_GE(ResolveThreadCount(0), 1);
  EXPECT_EQ(ResolveThreadCount(3), 3);
  EXPECT_EQ(ResolveThreadCount(-4), ResolveThreadCount(0));
}

}  // namespace
}  // namespace smeartrace
