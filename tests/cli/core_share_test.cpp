// How the renderer shares the cores between frames at once and engine threads per frame.
#include <gtest/gtest.h>

#include "commands/commands.h"

namespace smeartrace::cli {
namespace {

// One row: the jobs and threads asked for (0 when not set), the frame count, the core count, and
// the share expected back.
struct ShareCase {
  const char* name;
  unsigned jobs, threads;
  size_t frames;
  unsigned cores;
  CoreShare expected;
};

TEST(ShareCores, KeepsWhatIsSetAndFillsTheRestWithoutOversubscribing) {
  // The expected shares show the rules: 3 frames on 8 cores give 3 jobs of 8 / 3 = 2 threads each,
  // and 6 jobs asked for over only 2 frames are cut to 2 jobs, which leaves 8 / 2 = 4 threads
  // each.
  const ShareCase cases[] = {
      {"one image takes every core", 0, 0, 1, 8, {1, 8}},
      {"a sequence: a frame per core", 0, 0, 100, 8, {8, 1}},
      {"fewer frames than cores share the rest", 0, 0, 3, 8, {3, 2}},
      {"threads set: frames fill the other cores", 0, 4, 100, 8, {2, 4}},
      {"threads above the cores: one frame", 0, 16, 100, 8, {1, 16}},
      {"jobs set: threads fill the other cores", 2, 0, 100, 8, {2, 4}},
      {"both set: both kept", 3, 3, 100, 8, {3, 3}},
      {"jobs beyond the frames", 6, 0, 2, 8, {2, 4}},
      {"no core count known", 0, 0, 5, 0, {1, 1}},
  };
  for (const ShareCase& c : cases) {
    const CoreShare got = ShareCores(c.jobs, c.threads, c.frames, c.cores);
    EXPECT_EQ(got.jobs, c.expected.jobs) << c.name;
    EXPECT_EQ(got.threads, c.expected.threads) << c.name;
  }
}

}  // namespace
}  // namespace smeartrace::cli
