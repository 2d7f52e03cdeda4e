// A frame whose buffers cannot be allocated. This program replaces the global allocation
// functions, which the loaded module uses too, so that one chosen large allocation fails; the
// module must answer with its error code, leave the output as the copy of the input, check the
// path back in, release every suite and free everything it took.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "module_under_test.h"
#include "recording_host.h"
#include "render_fixtures.h"

namespace {

// Allocations at least this large count as a frame's buffers (the test's images make every
// engine buffer larger than this; the host's small records stay below it).
constexpr std::size_t kLargeAllocation = 1024;

std::atomic<bool> g_armed{false};
std::atomic<long> g_large_seen{0};    // large allocations since arming
std::atomic<long> g_fail_at{-1};      // which one of them fails
std::atomic<long> g_live_blocks{0};   // blocks allocated and not yet freed

void* Allocate(std::size_t size) {
  if (g_armed.load() && size >= kLargeAllocation && g_large_seen.fetch_add(1) == g_fail_at.load()) return nullptr;
  void* p = std::malloc(size ? size : 1);
  if (p) g_live_blocks.fetch_add(1);
  return p;
}

void Free(void* p) noexcept {
  if (!p) return;
  g_live_blocks.fetch_sub(1);
  std::free(p);
}

}  // namespace

void* operator new(std::size_t size) {
  if (void* p = Allocate(size)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void operator delete(void* p) noexcept { Free(p); }
void operator delete[](void* p) noexcept { Free(p); }
void operator delete(void* p, std::size_t) noexcept { Free(p); }
void operator delete[](void* p, std::size_t) noexcept { Free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { Free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { Free(p); }

namespace smeartrace::testing {
namespace {

// Arms the failure of the `n`-th large allocation (from 0) for as long as it lives.
class FailLargeAllocation {
 public:
  explicit FailLargeAllocation(long n) {
    g_large_seen = 0;
    g_fail_at = n;
    g_armed = true;
  }
  ~FailLargeAllocation() { g_armed = false; }
  FailLargeAllocation(const FailLargeAllocation&) = delete;
  FailLargeAllocation& operator=(const FailLargeAllocation&) = delete;
  // True when the armed allocation was reached (and so failed).
  static bool Reached() { return g_large_seen.load() > g_fail_at.load(); }
};

TEST(OutOfMemory, EveryFailedFrameBufferGivesTheErrorTheCopyAndNoLeak) {
  ASSERT_TRUE(Module());  // loaded before counting, so the loader's own allocations are not counted
  for (PixelDepth depth : {PixelDepth::kArgb8, PixelDepth::kArgb16, PixelDepth::kArgbFloat}) {
    int failures = 0;
    for (long n = 0;; ++n) {
      // Counted outside everything this round makes, the host's records included.
      const long live_before = g_live_blocks.load();
      PF_Err err;
      bool reached, balanced, copied, rendered;
      {
        RecordingHost host;
        host.pixel_format = FormatOf(depth);
        host.path = SPath(40, 32);
        host.path.push_back({38, 2, 36, 10, 38, 2});
        HostImage input(depth, 40, 32, 8);
        input.FillPattern(3);
        HostImage output(depth, 40, 32, 4);
        output.Fill(std::byte{0x77});
        ParamSet params(input.world);
        params.Mask(1).Float(7, 1.0);  // smoothing on: its scratch buffers too
        PF_InData in = host.InData();
        PF_OutData out{};
        {
          FailLargeAllocation fail(n);
          err = Module().effect_main(PF_Cmd_RENDER, &in, &out, params.data(), &output.world, nullptr);
          reached = FailLargeAllocation::Reached();
        }
        balanced = host.Balanced() && host.checkouts.size() == 1 && host.checkins.size() == 1;
        copied = output.Pixels() == input.Pixels();
        rendered = !copied;
      }
      const long leaked = g_live_blocks.load() - live_before;  // before the trace allocates
      SCOPED_TRACE("depth " + std::to_string(static_cast<int>(depth)) + ", large allocation " + std::to_string(n));
      EXPECT_EQ(leaked, 0) << "blocks leaked";
      EXPECT_TRUE(balanced) << "a suite or the path checkout was left open";
      if (!reached) {  // every large allocation succeeded: a normal render, and the sweep is over
        EXPECT_EQ(err, PF_Err_NONE);
        EXPECT_TRUE(rendered);
        break;
      }
      ++failures;
      EXPECT_EQ(err, PF_Err_INTERNAL_STRUCT_DAMAGED);
      EXPECT_TRUE(copied) << "the output is not the copy of the input";
    }
    EXPECT_GE(failures, 3) << "the render made fewer large allocations than the engine needs";
  }
}

}  // namespace
}  // namespace smeartrace::testing
