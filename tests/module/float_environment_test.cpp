// A host owns the thread it renders on and may have set its own float state: flush-to-zero,
// denormals-are-zero, another rounding. The module's renders must not change by a bit, the host
// must get its state back, and the host's progress callback must run under the host's state.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "float_environment.h"
#include "module_under_test.h"
#include "recording_host.h"
#include "render_fixtures.h"

namespace smeartrace::testing {
namespace {

// The float state seen by each progress report.
thread_local std::vector<uint32_t> t_progress_control;

PF_Err RecordControl(PF_ProgPtr, A_long, A_long) {
  t_progress_control.push_back(CurrentFloatControl());
  return PF_Err_NONE;
}

// Float pixels with subnormal and tiny colours and alphas, where flushing to zero or treating
// subnormals as zero changes sums and quotients.
void FillWithTinyValues(HostImage& image) {
  image.FillPattern(91);
  for (int32_t y = 0; y < image.height(); ++y)
    for (int32_t x = 0; x < image.width(); ++x) {
      if ((x + y) % 3 != 0) continue;
      const float tiny[4] = {(x % 2) ? 1.0f : 3e-39f, 2.5e-39f * static_cast<float>(y + 1), 1e-38f, 7e-45f};
      std::memcpy(image.Pixel(x, y), tiny, sizeof tiny);
    }
}

struct Rendered {
  std::vector<std::byte> pixels;
  uint32_t control_after = 0;
};

Rendered RenderUnder(uint32_t host_control, PixelDepth depth) {
  RecordingHost host;
  host.pixel_format = FormatOf(depth);
  host.path = SPath(24, 18);
  HostImage input(depth, 24, 18, 8);
  if (depth == PixelDepth::kArgbFloat)
    FillWithTinyValues(input);
  else
    input.FillPattern(91);
  HostImage output(depth, 24, 18, 4);
  ParamSet params(input.world);
  params.Mask(1).Float(2, 3).Float(8, 37);  // a short smear, tapered (pow) and smoothed (exp)
  PF_InData in = host.InData();
  in.inter.progress = RecordControl;
  PF_OutData out{};
  t_progress_control.clear();

  const uint32_t before = CurrentFloatControl();
  SetFloatControl(host_control);
  const PF_Err err = Module().effect_main(PF_Cmd_RENDER, &in, &out, params.data(), &output.world, nullptr);
  Rendered result{output.Pixels(), CurrentFloatControl()};
  SetFloatControl(before);

  EXPECT_EQ(err, PF_Err_NONE);
  EXPECT_FALSE(t_progress_control.empty());
  for (const uint32_t seen : t_progress_control) EXPECT_EQ(seen, host_control) << "a progress report";
  return result;
}

TEST(FloatEnvironment, AHostsFloatStateChangesNoBitAndComesBackUnchanged) {
  if (kFlushToZeroControl == 0) GTEST_SKIP() << "no flush-to-zero control on this processor";
  struct Case {
    const char* name;
    uint32_t control;
  };
  for (const PixelDepth depth : {PixelDepth::kArgbFloat, PixelDepth::kArgb16, PixelDepth::kArgb8}) {
    const Rendered plain = RenderUnder(CurrentFloatControl(), depth);
    for (const Case& c : {Case{"flush-to-zero and denormals-are-zero", kFlushToZeroControl},
                          Case{"rounding toward zero", kRoundTowardZeroControl}}) {
      SCOPED_TRACE(c.name);
      const Rendered under = RenderUnder(c.control, depth);
      EXPECT_EQ(under.pixels, plain.pixels);
      EXPECT_EQ(under.control_after, c.control);
    }
  }
}

}  // namespace
}  // namespace smeartrace::testing
