// How the fast schedule shares work out: every index of an extent in exactly one chunk, chunks cut
// at multiples of their size with no overflow at the largest extents, and the finished prefix
// reported in growing order up to the extent's end.
#include "fast/chunks.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <vector>

#include "thread_pool.h"

namespace smeartrace::fast {
namespace {

struct ChunkCase {
  int32_t extent, per, count, last_begin;
};

TEST(Chunks, CutAtMultiplesWithoutOverflow) {
  const ChunkCase cases[] = {
      {0, 8, 0, 0},  {1, 8, 1, 0},  {7, 8, 1, 0},   {8, 8, 1, 0},
      {9, 8, 2, 8},  {17, 8, 3, 16}, {INT32_MAX, 1 << 30, 2, 1 << 30},
      {INT32_MAX, INT32_MAX, 1, 0}, {INT32_MAX - 1, INT32_MAX, 1, 0},
  };
  for (const ChunkCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.extent << " by " << c.per);
    ASSERT_EQ(ChunkCount(c.extent, c.per), c.count);
    if (c.count == 0) continue;
    EXPECT_EQ(ChunkBegin(c.count - 1, c.per), c.last_begin);
    EXPECT_EQ(ChunkEnd(c.count - 1, c.per, c.extent), c.extent);
    for (int32_t i = 0; i + 1 < c.count; ++i) EXPECT_EQ(ChunkEnd(i, c.per, c.extent), ChunkBegin(i + 1, c.per));
  }
}

TEST(Chunks, PoolCoversEveryIndexOnceAndReportsTheFinishedPrefix) {
  for (int32_t threads : {1, 3}) {
    ThreadPool pool(threads);
    for (int32_t extent : {0, 1, 49, 50, 51, 1000}) {
      SCOPED_TRACE(::testing::Message() << extent << " on " << threads << " threads");
      std::vector<std::atomic<int32_t>> seen(static_cast<size_t>(extent));
      std::vector<int32_t> done;
      RunInChunks(
          pool, extent, 10,
          [&](int32_t begin, int32_t end, int32_t slot) {
            EXPECT_EQ(begin % 10, 0);
            EXPECT_LT(slot, pool.size());
            for (int32_t i = begin; i < end; ++i) ++seen[static_cast<size_t>(i)];
          },
          [&](int32_t end) { done.push_back(end); });
      for (const auto& s : seen) EXPECT_EQ(s.load(), 1);
      for (size_t i = 1; i < done.size(); ++i) EXPECT_GT(done[i], done[i - 1]);
      for (int32_t end : done) EXPECT_TRUE(end % 10 == 0 || end == extent) << end;
      if (extent > 0) {
        ASSERT_FALSE(done.empty());
        EXPECT_EQ(done.back(), extent);
      } else {
        EXPECT_TRUE(done.empty());
      }
    }
  }
}

}  // namespace
}  // namespace smeartrace::fast
