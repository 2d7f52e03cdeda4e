// Renders at once: a host renders several frames on many threads through one loaded module.
// Eight threads, each with its own frame, depth, controls and path, must get exactly what the
// same renders give one after another. The ThreadSanitizer build runs this too.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <latch>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "module_under_test.h"
#include "recording_host.h"
#include "render_fixtures.h"

namespace smeartrace::testing {
namespace {

struct RenderCase {
  const char* name;
  PixelDepth depth;
  int32_t width, height, padding;
  A_long frame;
  std::function<void(ParamSet&)> controls;
};

const RenderCase kCases[] = {
    {"8-bit defaults", PixelDepth::kArgb8, 23, 17, 0, 1, [](ParamSet&) {}},
    {"8-bit bidirectional, padded rows", PixelDepth::kArgb8, 31, 9, 12, 2,
     [](ParamSet& p) { p.Check(12, 1).Float(2, 3); }},
    {"16-bit reversed, no taper", PixelDepth::kArgb16, 19, 21, 8, 3,
     [](ParamSet& p) { p.Check(11, 1).Float(8, 0); }},
    {"16-bit ramp, no smoothing", PixelDepth::kArgb16, 27, 14, 0, 4,
     [](ParamSet& p) { p.Float(3, 0).Float(4, 100).Float(7, 0); }},
    {"float defaults", PixelDepth::kArgbFloat, 20, 20, 0, 5, [](ParamSet&) {}},
    {"float fixed sampling, 64 samples", PixelDepth::kArgbFloat, 15, 25, 16, 6,
     [](ParamSet& p) { p.Check(10, 0).Samples(64); }},
    {"8-bit ignore alpha, fall-offs", PixelDepth::kArgb8, 26, 12, 4, 7,
     [](ParamSet& p) { p.Check(13, 1).Float(5, 20).Float(6, 70); }},
    {"float full smoothing, long blur", PixelDepth::kArgbFloat, 22, 18, 0, 8,
     [](ParamSet& p) { p.Float(7, 1).Float(2, 400); }},
};

// One case rendered through the module with a host of its own; the output's pixels.
std::vector<std::byte> RenderCaseThroughModule(const RenderCase& c, size_t index, bool& balanced) {
  RecordingHost host;
  host.pixel_format = FormatOf(c.depth);
  host.path = SPath(c.width + 3.0 * static_cast<double>(index), c.height);
  HostImage input(c.depth, c.width, c.height, c.padding);
  input.FillPattern(static_cast<uint32_t>(index) + 40);
  HostImage output(c.depth, c.width, c.height, c.padding);
  ParamSet params(input.world);
  params.Mask(1);
  c.controls(params);
  PF_InData in = host.InData();
  in.current_time = c.frame;
  PF_OutData out{};
  const PF_Err err = Module().effect_main(PF_Cmd_RENDER, &in, &out, params.data(), &output.world, nullptr);
  balanced = err == PF_Err_NONE && host.Balanced() && host.checkins.size() == 1;
  return output.Pixels();
}

TEST(ConcurrentRenders, EightThreadsGiveTheSameOutputsAsOneAfterAnother) {
  constexpr size_t kThreads = std::size(kCases);
  std::vector<std::vector<std::byte>> expected(kThreads);
  for (size_t i = 0; i < kThreads; ++i) {
    bool balanced = false;
    expected[i] = RenderCaseThroughModule(kCases[i], i, balanced);
    ASSERT_TRUE(balanced) << kCases[i].name;
  }

  // Two rounds, every thread released at the same moment, so the renders overlap.
  for (int round = 0; round < 2; ++round) {
    std::vector<std::vector<std::byte>> got(kThreads);
    std::unique_ptr<bool[]> balanced(new bool[kThreads]());
    std::latch start(static_cast<std::ptrdiff_t>(kThreads));
    {
      std::vector<std::jthread> threads;
      for (size_t i = 0; i < kThreads; ++i)
        threads.emplace_back([&, i] {
          start.arrive_and_wait();
          got[i] = RenderCaseThroughModule(kCases[i], i, balanced[i]);
        });
    }
    for (size_t i = 0; i < kThreads; ++i) {
      SCOPED_TRACE(std::string(kCases[i].name) + ", round " + std::to_string(round));
      EXPECT_TRUE(balanced[i]);
      EXPECT_EQ(got[i], expected[i]);
    }
  }
}

}  // namespace
}  // namespace smeartrace::testing
