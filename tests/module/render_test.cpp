// Render commands through the module's export against the recording host: pixel formats and
// debug lines, the copy of the input, the road of the mask path through the host's suites, the
// failures on that road, and renders equal bit for bit to a direct engine call.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "control_table.h"
#include "module_under_test.h"
#include "recording_host.h"
#include "render_fixtures.h"

namespace smeartrace::testing {
namespace {

// The three depths that most tests sweep.
constexpr PixelDepth kDepths[] = {PixelDepth::kArgb8, PixelDepth::kArgb16, PixelDepth::kArgbFloat};

// A depth label for scoped traces.
std::string Name(PixelDepth depth) {
  return depth == PixelDepth::kArgb8 ? "8-bit" : depth == PixelDepth::kArgb16 ? "16-bit" : "float";
}

// Fills the out record with 0x5A and keeps a copy, so any byte render writes shows up in the
// memcmp; the module's error code is returned for the caller to check.
PF_Err Render(PF_InData& in, ParamSet& params, HostImage& output) {
  PF_OutData out;
  std::memset(&out, 0x5A, sizeof out);
  PF_OutData before = out;
  const PF_Err err = Module().effect_main(PF_Cmd_RENDER, &in, &out, params.data(), &output.world, nullptr);
  EXPECT_EQ(std::memcmp(&out, &before, sizeof out), 0) << "render wrote to PF_OutData";
  return err;
}

// The reference render: the engine called directly with the same vertices, converted to the
// engine's type, into a fresh zeroed, packed output of the given size, returning its pixels.
std::vector<std::byte> RenderDirect(PixelDepth depth, HostImage& input, const std::vector<::PF_PathVertex>& path,
                                    const BlurSettings& settings, int32_t width, int32_t height,
                                    const ProgressCallback& progress = {}) {
  HostImage output(depth, width, height);
  const std::vector<smeartrace::PF_PathVertex> vertices = ToEngine(path);
  RunBlurEngine(depth, progress, vertices, input.View(), output.View(), settings);
  return output.Pixels();
}

// ---- Pixel formats ------------------------------------------------------------------------

TEST(RenderFormat, PicksTheDepthAndWritesTwoDebugLines) {
  struct Case {
    PF_PixelFormat format;
    const char* line;
    PixelDepth depth;
  };
  // The last two cases, the invalid code and an arbitrary one, both print the unknown line and are
  // run with 8-bit images. No mask is chosen, so each render is a plain copy.
  for (const Case& c : {Case{PF_PixelFormat_ARGB128, "Using 32-bit float format\n", PixelDepth::kArgbFloat},
                        Case{PF_PixelFormat_ARGB64, "Using 16-bit format\n", PixelDepth::kArgb16},
                        Case{PF_PixelFormat_ARGB32, "Using 8-bit format\n", PixelDepth::kArgb8},
                        Case{PF_PixelFormat_INVALID, "Using unknown format\n", PixelDepth::kArgb8},
                        Case{0x12345678, "Using unknown format\n", PixelDepth::kArgb8}}) {
    SCOPED_TRACE(c.line);
    RecordingHost host;
    host.pixel_format = c.format;
    // The input and output rows have different padding, so the copy must walk each world's own
    // stride.
    HostImage input(c.depth, 9, 5, 12);
    input.FillPattern(1);
    HostImage output(c.depth, 9, 5, 4);
    ParamSet params(input.world);
    PF_InData in = host.InData();

    EXPECT_EQ(Render(in, params, output), PF_Err_NONE);
    EXPECT_EQ(host.debug_lines, (std::vector<std::string>{"Smeartrace: ", c.line}));
    EXPECT_EQ(output.Pixels(), input.Pixels());
    // Without a mask the world suite is the only one used: acquired, asked for the format once,
    // then released.
    EXPECT_EQ(host.events,
              (std::vector<std::string>{"acquire PF World Suite 2", "get pixel format", "release PF World Suite 2"}));
    EXPECT_TRUE(host.Balanced());
  }
}

TEST(RenderFormat, WithoutAWorldSuiteTheFormatIsUnknown) {
  struct Case {
    const char* name;
    bool basic_present;
    SuiteFault world;
  };
  // No basic suite, a suite request that fails, and a suite that comes back without its function
  // table all leave the format unknown while the render still succeeds.
  for (const Case& c : {Case{"no basic suite", false, SuiteFault::kNone},
                        Case{"world suite refused", true, SuiteFault::kError},
                        Case{"world suite without table", true, SuiteFault::kNullTable}}) {
    SCOPED_TRACE(c.name);
    RecordingHost host;
    host.basic_suite_present = c.basic_present;
    host.suite_faults["PF World Suite"] = c.world;
    HostImage input(PixelDepth::kArgb8, 6, 4);
    input.FillPattern(2);
    HostImage output(PixelDepth::kArgb8, 6, 4);
    ParamSet params(input.world);
    PF_InData in = host.InData();

    EXPECT_EQ(Render(in, params, output), PF_Err_NONE);
    EXPECT_EQ(host.debug_lines, (std::vector<std::string>{"Smeartrace: ", "Using unknown format\n"}));
    EXPECT_EQ(output.Pixels(), input.Pixels());
    EXPECT_TRUE(host.Balanced());
  }
}

// ---- No mask: an exact copy ----------------------------------------------------------------

TEST(RenderCopy, WithoutAMaskTheOutputIsTheInputAtEveryDepthAndLayout) {
  struct Layout {
    const char* name;
    int32_t in_w, in_h, in_padding;
    bool in_bottom_up;
    int32_t out_padding;
    bool out_bottom_up;
  };
  // In "larger input" the 11x9 input is bigger than the 7x5 output, so only its top-left 7x5 block
  // should be copied; bottom-up images point their world at the last row with a negative stride.
  const Layout layouts[] = {
      {"same size, packed", 7, 5, 0, false, 0, false},
      {"padded rows of different strides", 7, 5, 20, false, 8, false},
      {"bottom-up input", 7, 5, 4, true, 0, false},
      {"bottom-up output", 7, 5, 0, false, 12, true},
      {"larger input", 11, 9, 3 * 16, false, 0, false},
  };
  for (PixelDepth depth : kDepths)
    for (const Layout& l : layouts) {
      SCOPED_TRACE(Name(depth) + ", " + l.name);
      RecordingHost host;
      host.pixel_format = FormatOf(depth);
      HostImage input(depth, l.in_w, l.in_h, l.in_padding, l.in_bottom_up);
      input.FillPattern(3);
      HostImage output(depth, 7, 5, l.out_padding, l.out_bottom_up);
      // A fill that is not pixel data, so bytes the copy never writes stay recognisable.
      output.Fill(std::byte{0xEE});
      ParamSet params(input.world);
      PF_InData in = host.InData();

      EXPECT_EQ(Render(in, params, output), PF_Err_NONE);
      // Compares row by row through Pixel, which follows each image's own stride and direction.
      for (int32_t y = 0; y < 5; ++y)
        EXPECT_EQ(std::memcmp(output.Pixel(0, y), input.Pixel(0, y), 7 * BytesPerPixel(depth)), 0) << "row " << y;
      // Row padding is the host's: never written.
      const std::vector<std::byte> padding = output.Padding();
      EXPECT_EQ(padding, std::vector<std::byte>(padding.size(), std::byte{0xEE}));
      // With no mask chosen (path id 0) the path is never checked out.
      EXPECT_EQ(host.checkouts.size(), 0u);
    }
}

// ---- The mask path's road through the host ---------------------------------------------------

TEST(RenderPath, ChecksOutReadsAndChecksInInOrder) {
  RecordingHost host;
  host.path = SPath(16, 12);
  HostImage input(PixelDepth::kArgb8, 16, 12);
  input.FillPattern(4);
  HostImage output(PixelDepth::kArgb8, 16, 12);
  ParamSet params(input.world);
  params.Mask(3);
  PF_InData in = host.InData();

  EXPECT_EQ(Render(in, params, output), PF_Err_NONE);
  // The path data suite is acquired only after the checkout, the segment count is read before the
  // vertices, and the checkin comes before both path suites are released, in the reverse order
  // they were acquired.
  EXPECT_EQ(host.events, (std::vector<std::string>{
                             "acquire PF World Suite 2", "get pixel format", "release PF World Suite 2",
                             "acquire PF Path Query Suite 1", "checkout", "acquire PF Path Data Suite 1", "segments",
                             "vertex 0", "vertex 1", "vertex 2", "checkin", "release PF Path Data Suite 1",
                             "release PF Path Query Suite 1"}));
  ASSERT_EQ(host.checkins.size(), 1u);
  EXPECT_EQ(host.checkins[0].path_id, 3);
  // The path is checked back in unchanged, under the same id it was checked out with.
  EXPECT_EQ(host.checkins[0].changed, 0);
  EXPECT_TRUE(host.Balanced());
}

TEST(RenderPath, ChecksOutAtTheCurrentTimeWithAFallbackTimeScale) {
  struct Case {
    A_long current_time;
    A_u_long time_scale;
    A_u_long expected_scale;
  };
  // A time scale of 0 becomes 25; every other scale, and every time including a negative one,
  // reaches the checkout unchanged, with a time step of 1.
  for (const Case& c : {Case{0, 24, 24}, Case{48, 0, 25}, Case{-5, 30000, 30000}, Case{1001, 1, 1}}) {
    SCOPED_TRACE("time " + std::to_string(c.current_time) + " scale " + std::to_string(c.time_scale));
    RecordingHost host;
    host.path = SPath(8, 8);
    HostImage input(PixelDepth::kArgb8, 8, 8);
    HostImage output(PixelDepth::kArgb8, 8, 8);
    ParamSet params(input.world);
    params.Mask(42);
    PF_InData in = host.InData();
    in.current_time = c.current_time;
    in.time_scale = c.time_scale;

    EXPECT_EQ(Render(in, params, output), PF_Err_NONE);
    ASSERT_EQ(host.checkouts.size(), 1u);
    const RecordingHost::Checkout& co = host.checkouts[0];
    EXPECT_EQ(co.effect_ref, host.effect_ref());
    EXPECT_EQ(co.path_id, 42);
    EXPECT_EQ(co.time, c.current_time);
    EXPECT_EQ(co.time_step, 1);
    EXPECT_EQ(co.time_scale, c.expected_scale);
  }
}

TEST(RenderPath, AsksForVerticesZeroToTheSegmentCount) {
  for (A_long segments : {1, 4}) {
    SCOPED_TRACE(std::to_string(segments) + " segments");
    RecordingHost host;
    host.path = SPath(8, 8);
    while (host.path.size() < static_cast<size_t>(segments) + 1) host.path.push_back(host.path.back());
    host.path.resize(static_cast<size_t>(segments) + 1);
    HostImage input(PixelDepth::kArgb8, 8, 8);
    HostImage output(PixelDepth::kArgb8, 8, 8);
    ParamSet params(input.world);
    params.Mask(1);
    PF_InData in = host.InData();
    EXPECT_EQ(Render(in, params, output), PF_Err_NONE);
    std::vector<A_long> expected;
    // An open path with n segments has n + 1 vertices, asked for as 0 to n in order.
    for (A_long i = 0; i <= segments; ++i) expected.push_back(i);
    EXPECT_EQ(host.vertex_requests, expected);
  }
}

// Every way along the road that does not reach the engine, or fails, with what the host sees.
TEST(RenderPath, FailuresAlongTheRoadLeaveTheCopyAndLeakNothing) {
  struct Case {
    const char* name;
    void (*setup)(RecordingHost&);
    PF_Err result;
    size_t checkins;
    bool reads_vertices;
  };
  // Failures before the checkout give no checkin; a failed suite request is a bad callback, while
  // a failed or empty checkout is not an error. Once checked out, the path is always checked in,
  // even when the data suite is refused. No case reads a vertex.
  const Case cases[] = {
      {"no basic suite", [](RecordingHost& h) { h.basic_suite_present = false; }, PF_Err_BAD_CALLBACK_PARAM, 0, false},
      {"path query suite refused", [](RecordingHost& h) { h.suite_faults["PF Path Query Suite"] = SuiteFault::kError; },
       PF_Err_BAD_CALLBACK_PARAM, 0, false},
      {"path query suite without table",
       [](RecordingHost& h) { h.suite_faults["PF Path Query Suite"] = SuiteFault::kNullTable; }, PF_Err_BAD_CALLBACK_PARAM,
       0, false},
      {"checkout fails", [](RecordingHost& h) { h.checkout_error = kInjectedError; }, PF_Err_NONE, 0, false},
      {"checkout gives no handle", [](RecordingHost& h) { h.checkout_null_handle = true; }, PF_Err_NONE, 0, false},
      {"path data suite refused", [](RecordingHost& h) { h.suite_faults["PF Path Data Suite"] = SuiteFault::kError; },
       PF_Err_BAD_CALLBACK_PARAM, 1, false},
      {"path data suite without table",
       [](RecordingHost& h) { h.suite_faults["PF Path Data Suite"] = SuiteFault::kNullTable; }, PF_Err_BAD_CALLBACK_PARAM,
       1, false},
      {"segment count fails", [](RecordingHost& h) { h.segment_count_error = kInjectedError; }, PF_Err_NONE, 1, false},
      {"no segments",
       [](RecordingHost& h) {
         h.segment_count_override = true;
         h.segment_count = 0;
       },
       PF_Err_NONE, 1, false},
      {"negative segment count",
       [](RecordingHost& h) {
         h.segment_count_override = true;
         h.segment_count = -3;
       },
       PF_Err_NONE, 1, false},
  };
  for (PixelDepth depth : kDepths)
    for (const Case& c : cases) {
      SCOPED_TRACE(Name(depth) + ": " + c.name);
      RecordingHost host;
      host.pixel_format = FormatOf(depth);
      host.path = SPath(10, 6);
      c.setup(host);
      HostImage input(depth, 10, 6, 8);
      input.FillPattern(5);
      HostImage output(depth, 10, 6);
      ParamSet params(input.world);
      params.Mask(9);
      PF_InData in = host.InData();

      EXPECT_EQ(Render(in, params, output), c.result);
      // The copy is checked only when the basic suite is present.
      if (host.basic_suite_present) {
        EXPECT_EQ(output.Pixels(), input.Pixels());
      }
      EXPECT_EQ(host.checkins.size(), c.checkins);
      EXPECT_EQ(!host.vertex_requests.empty(), c.reads_vertices);
      // No progress is reported, because none of these cases reaches the engine.
      EXPECT_TRUE(host.progress.empty());
      EXPECT_TRUE(host.Balanced());
    }
}

// ---- Renders equal to the engine's own -------------------------------------------------------

struct SettingsCase {
  // A case name for the trace.
  const char* name;
  // Changes the host's controls and in-data from their defaults.
  void (*params)(ParamSet&, PF_InData&);
  // Makes the same change to DefaultSettings as the engine settings the module must derive.
  void (*expected)(BlurSettings&);
};

// Blur Amount goes to the engine times 5 times the horizontal downsample factor: 100 at half
// resolution gives 250, 12 gives 60, 40 at 3/4 gives 150, and a zero numerator or denominator
// keeps the factor 5 alone (500). Taper 10 gives 1.0 and 0 gives 0. Reverse clears not_reversed,
// and the Ignore Alpha value 5 counts as on.
const SettingsCase kSettingsCases[] = {
    {"defaults", [](ParamSet&, PF_InData&) {}, [](BlurSettings&) {}},
    {"half resolution: amount 250",
     [](ParamSet&, PF_InData& in) { in.downsample_x = {1, 2}; }, [](BlurSettings& s) { s.amount = 250.0f; }},
    {"downsample numerator 0: factor 5 alone",
     [](ParamSet&, PF_InData& in) { in.downsample_x = {0, 2}; }, [](BlurSettings& s) { s.amount = 500.0f; }},
    {"downsample denominator 0: factor 5 alone",
     [](ParamSet&, PF_InData& in) { in.downsample_x = {1, 0}; }, [](BlurSettings& s) { s.amount = 500.0f; }},
    {"vertical downsample ignored",
     [](ParamSet& p, PF_InData& in) {
       in.downsample_y = {1, 4};
       p.Float(2, 12);
     },
     [](BlurSettings& s) { s.amount = 60.0f; }},
    {"three quarters, amount 40: 150",
     [](ParamSet& p, PF_InData& in) {
       in.downsample_x = {3, 4};
       p.Float(2, 40);
     },
     [](BlurSettings& s) { s.amount = 150.0f; }},
    {"taper 0, reverse, bidirectional",
     [](ParamSet& p, PF_InData&) { p.Float(8, 0).Check(11, 1).Check(12, 1); },
     [](BlurSettings& s) {
       s.taper = 0.0f;
       s.not_reversed = false;
       s.bidirectional = true;
     }},
    {"ramps, fall-offs, smoothness 0, fixed samples, ignore alpha",
     [](ParamSet& p, PF_InData&) {
       p.Float(2, 3).Float(3, 20).Float(4, 80).Float(5, 10).Float(6, 60).Float(7, 0).Samples(5).Check(10, 0).Check(
           13, 5);
     },
     [](BlurSettings& s) {
       s.amount = 15.0f;
       s.start_blur = 20.0f, s.end_blur = 80.0f;
       s.start_fall_off = 10.0f, s.end_fall_off = 60.0f;
       s.smoothness = 0.0f;
       s.samples = 5;
       s.dynamic_sampling = false;
       s.ignore_alpha = true;
     }},
};

TEST(RenderEngine, EqualsADirectEngineCallBitForBit) {
  for (PixelDepth depth : kDepths)
    for (const SettingsCase& c : kSettingsCases) {
      SCOPED_TRACE(Name(depth) + ": " + c.name);
      RecordingHost host;
      host.pixel_format = FormatOf(depth);
      host.path = SPath(20, 14);
      HostImage input(depth, 20, 14, 8);
      input.FillPattern(6);
      HostImage output(depth, 20, 14, 4);
      ParamSet params(input.world);
      params.Mask(2);
      PF_InData in = host.InData();
      c.params(params, in);
      BlurSettings expected = DefaultSettings();
      c.expected(expected);

      ASSERT_EQ(Render(in, params, output), PF_Err_NONE);
      // Guards against a trivially equal result: the engine must really have changed the image.
      EXPECT_NE(output.Pixels(), input.Pixels()) << "the engine left the image as it was";
      // The module's render must match the direct engine call with the same path and the expected
      // settings, byte for byte.
      EXPECT_EQ(output.Pixels(), RenderDirect(depth, input, host.path, expected, 20, 14));
      EXPECT_TRUE(host.Balanced());
    }
}

TEST(RenderEngine, AVertexTheHostCannotGiveIsLeftOut) {
  for (A_long failing : {0, 1, 3}) {
    SCOPED_TRACE("vertex " + std::to_string(failing));
    RecordingHost host;
    host.path = SPath(16, 10);
    // A fourth vertex, so dropping any one vertex still leaves a path of three.
    host.path.push_back({15, 2, 14, 1, 15, 2});
    host.failing_vertices = {failing};
    HostImage input(PixelDepth::kArgb8, 16, 10);
    input.FillPattern(7);
    HostImage output(PixelDepth::kArgb8, 16, 10);
    ParamSet params(input.world);
    params.Mask(1);
    PF_InData in = host.InData();

    ASSERT_EQ(Render(in, params, output), PF_Err_NONE);
    // The failing vertex is still asked for once, and the later ones are asked for too.
    EXPECT_EQ(host.vertex_requests, (std::vector<A_long>{0, 1, 2, 3}));
    std::vector<::PF_PathVertex> gathered = host.path;
    // The reference path is the host's path without the vertex that failed.
    gathered.erase(gathered.begin() + failing);
    EXPECT_EQ(output.Pixels(), RenderDirect(PixelDepth::kArgb8, input, gathered, DefaultSettings(), 16, 10));
    EXPECT_EQ(host.checkins.size(), 1u);
    EXPECT_TRUE(host.Balanced());
  }
}

TEST(RenderEngine, ForwardsTheEnginesProgressWithTheEffectReference) {
  RecordingHost host;
  // A tall image, for a longer render with progress calls to compare.
  host.path = SPath(12, 120);
  HostImage input(PixelDepth::kArgb16, 12, 120);
  input.FillPattern(8);
  HostImage output(PixelDepth::kArgb16, 12, 120);
  host.pixel_format = PF_PixelFormat_ARGB64;
  ParamSet params(input.world);
  params.Mask(1);
  PF_InData in = host.InData();
  ASSERT_EQ(Render(in, params, output), PF_Err_NONE);

  std::vector<std::pair<int32_t, int32_t>> direct;
  // The engine run directly with a recording callback gives the progress sequence the module must
  // forward.
  RenderDirect(PixelDepth::kArgb16, input, host.path, DefaultSettings(), 12, 120,
               [&](int32_t current, int32_t total) { direct.emplace_back(current, total); });
  ASSERT_FALSE(direct.empty());
  std::vector<std::pair<int32_t, int32_t>> forwarded;
  for (const RecordingHost::Progress& p : host.progress) {
    EXPECT_EQ(p.effect_ref, host.effect_ref());
    forwarded.emplace_back(p.current, p.total);
  }
  // The forwarded pairs match the direct ones in count, order and value, each carrying the host's
  // effect reference.
  EXPECT_EQ(forwarded, direct);
}

TEST(RenderEngine, WithoutAProgressCallbackStillRenders) {
  RecordingHost host;
  host.path = SPath(10, 10);
  HostImage input(PixelDepth::kArgb8, 10, 10);
  input.FillPattern(9);
  HostImage output(PixelDepth::kArgb8, 10, 10);
  ParamSet params(input.world);
  params.Mask(1);
  PF_InData in = host.InData();
  // The render must go on with no progress callback to forward to.
  in.inter.progress = nullptr;
  ASSERT_EQ(Render(in, params, output), PF_Err_NONE);
  // The result must still match the direct engine render.
  EXPECT_EQ(output.Pixels(), RenderDirect(PixelDepth::kArgb8, input, host.path, DefaultSettings(), 10, 10));
}

TEST(RenderEngine, ConcurrentRendersOfDifferentFramesAgree) {
  constexpr int kThreads = 4;
  std::vector<std::vector<std::byte>> results(kThreads);
  std::vector<char> balanced(kThreads);  // not vector<bool>: its bits share bytes across threads
  std::vector<std::thread> threads;
  // Each thread renders the same input and path at its own current time; results and flags are
  // written only at the thread's own index and read only after every join.
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      RecordingHost host;  // one host per thread: its own suites and records
      host.path = SPath(18, 12);
      HostImage input(PixelDepth::kArgbFloat, 18, 12);
      input.FillPattern(10);
      HostImage output(PixelDepth::kArgbFloat, 18, 12);
      host.pixel_format = PF_PixelFormat_ARGB128;
      ParamSet params(input.world);
      params.Mask(1);
      PF_InData in = host.InData();
      in.current_time = t;
      PF_OutData out{};
      // The error code is not checked here; only the pixels and the host's records are.
      Module().effect_main(PF_Cmd_RENDER, &in, &out, params.data(), &output.world, nullptr);
      results[t] = output.Pixels();
      balanced[t] = host.Balanced() && host.checkins.size() == 1;
    });
  for (std::thread& t : threads) t.join();
  for (int t = 0; t < kThreads; ++t) {
    EXPECT_TRUE(balanced[t]);
    // Every thread's pixels must equal thread 0's.
    EXPECT_EQ(results[t], results[0]);
  }
}

// ---- Inputs the front end must not trust -----------------------------------------------------

TEST(RenderInput, ASmallerInputIsNeverReadOutsideAndLeavesTransparentZeroBeyond) {
  for (PixelDepth depth : kDepths)
    for (PF_PathID mask : {0, 1}) {
      SCOPED_TRACE(Name(depth) + (mask ? ", with a mask" : ", no mask"));
      RecordingHost host;
      host.pixel_format = FormatOf(depth);
      host.path = SPath(14, 10);
      // A 9x6 input under a 14x10 output, so the output reaches past the input's right and bottom
      // edges.
      HostImage input(depth, 9, 6, 4);  // storage ends at its last pixel: overreads are caught
      input.FillPattern(11);
      HostImage output(depth, 14, 10);
      output.Fill(std::byte{0xEE});
      ParamSet params(input.world);
      params.Mask(mask);
      PF_InData in = host.InData();

      ASSERT_EQ(Render(in, params, output), PF_Err_NONE);
      // What the engine is given: the input where it exists, transparent zero elsewhere.
      HostImage padded(depth, 14, 10);
      for (int32_t y = 0; y < 6; ++y) std::memcpy(padded.Pixel(0, y), input.Pixel(0, y), 9 * BytesPerPixel(depth));
      if (mask == 0) {
        // Without a mask the output is the input where it exists and zero elsewhere, and none of
        // the 0xEE fill survives.
        EXPECT_EQ(output.Pixels(), padded.Pixels());
      } else {
        EXPECT_EQ(output.Pixels(), RenderDirect(depth, padded, host.path, DefaultSettings(), 14, 10));
      }
      EXPECT_TRUE(host.Balanced());
    }
}

TEST(RenderInput, AnInputSharingTheOutputsPixelsIsReadBeforeItIsWritten) {
  RecordingHost host;
  host.path = SPath(12, 9);
  // One image is used as both the input layer and the output.
  HostImage image(PixelDepth::kArgb8, 12, 9, 4);
  image.FillPattern(12);
  HostImage original(PixelDepth::kArgb8, 12, 9, 4);
  // The same seed gives the same pixels, so this image keeps the input as it was before the
  // render.
  original.FillPattern(12);
  ParamSet params(image.world);
  params.Mask(1);
  PF_InData in = host.InData();

  ASSERT_EQ(Render(in, params, image), PF_Err_NONE);
  // The output must equal a render from the untouched input, so the module must read the input
  // before it writes over it.
  EXPECT_EQ(image.Pixels(), RenderDirect(PixelDepth::kArgb8, original, host.path, DefaultSettings(), 12, 9));
}

TEST(RenderInput, UnusableWorldsDoNotCrash) {
  // An input the front end cannot walk reads as transparent; an output it cannot walk is left alone.
  struct Case {
    const char* name;
    bool has_input;
    void (*spoil)(PF_EffectWorld& input, PF_EffectWorld& output);
    bool output_written;
  };
  // An input row stride of 4 is less than one 8-pixel row (32 bytes), and an output stride of 8 is
  // too; such inputs read as transparent, and such outputs are not written.
  const Case cases[] = {
      {"an input layer with an empty world", false, [](PF_EffectWorld&, PF_EffectWorld&) {}, true},
      {"input without pixels", true, [](PF_EffectWorld& i, PF_EffectWorld&) { i.data = nullptr; }, true},
      {"input rows overlap", true, [](PF_EffectWorld& i, PF_EffectWorld&) { i.rowbytes = 4; }, true},
      {"output without pixels", true, [](PF_EffectWorld&, PF_EffectWorld& o) { o.data = nullptr; }, false},
      {"output of negative size", true, [](PF_EffectWorld&, PF_EffectWorld& o) { o.width = -3; }, false},
      {"output rows overlap", true, [](PF_EffectWorld&, PF_EffectWorld& o) { o.rowbytes = 8; }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingHost host;
    host.path = SPath(8, 6);
    HostImage input(PixelDepth::kArgb8, 8, 6);
    input.FillPattern(13);
    HostImage output(PixelDepth::kArgb8, 8, 6);
    output.Fill(std::byte{0xEE});
    // Only these copies are spoiled and given to the module; the images' own worlds still see the
    // real storage to check afterwards.
    PF_EffectWorld input_world = input.world, output_world = output.world;
    c.spoil(input_world, output_world);
    // A value-initialized world stands for an input layer with no pixels and zero size.
    ParamSet params(c.has_input ? input_world : PF_EffectWorld{});
    params.Mask(1);
    PF_InData in = host.InData();
    PF_OutData out{};

    EXPECT_EQ(Module().effect_main(PF_Cmd_RENDER, &in, &out, params.data(), &output_world, nullptr), PF_Err_NONE);
    // A zeroed image is the transparent input that a written output must be rendered from.
    HostImage transparent(PixelDepth::kArgb8, 8, 6);
    if (c.output_written)
      EXPECT_EQ(output.Pixels(), RenderDirect(PixelDepth::kArgb8, transparent, host.path, DefaultSettings(), 8, 6));
    else
      EXPECT_EQ(output.Pixels(), std::vector<std::byte>(8 * 6 * 4, std::byte{0xEE}));
    EXPECT_TRUE(host.Balanced());
  }
}

TEST(RenderInput, AMissingParameterIsABadCallback) {
  RecordingHost host;
  host.path = SPath(8, 6);
  HostImage input(PixelDepth::kArgb8, 8, 6);
  HostImage output(PixelDepth::kArgb8, 8, 6);
  for (int missing : {0, 1, 2, 9, 13}) {
    SCOPED_TRACE("parameter " + std::to_string(missing));
    // Built fresh each time, since the previous pass nulled one of its entries.
    ParamSet params(input.world);
    params.Mask(1);
    // A null entry also ends the host's array there, so the module sees fewer parameters than it
    // needs.
    params.data()[missing] = nullptr;
    PF_InData in = host.InData();
    EXPECT_EQ(Render(in, params, output), PF_Err_BAD_CALLBACK_PARAM);
    EXPECT_TRUE(host.Balanced());
  }
}

// A host's parameter array ends at its first null pointer. An array that ends before the 14
// parameters (allocated no longer than that) is a bad callback, and the module reads no pointer
// past its end: the address sanitizer (asan preset) reports any such read as a heap overflow.
TEST(RenderInput, AParameterArrayShorterThanDeclaredIsABadCallback) {
  RecordingHost host;
  host.path = SPath(8, 6);
  HostImage input(PixelDepth::kArgb8, 8, 6);
  HostImage output(PixelDepth::kArgb8, 8, 6);
  ParamSet params(input.world);
  params.Mask(1);
  // Every length from 0 to one below kParamCount, each ended by a null pointer.
  for (int length = 0; length < kParamCount; ++length) {
    SCOPED_TRACE(std::to_string(length) + " parameters");
    // Exactly length + 1 pointers are allocated, so any read past the null ending falls outside
    // the allocation.
    const auto shorter = std::make_unique<PF_ParamDef*[]>(static_cast<size_t>(length) + 1);
    for (int i = 0; i < length; ++i) shorter[static_cast<size_t>(i)] = params.data()[i];
    shorter[static_cast<size_t>(length)] = nullptr;
    PF_InData in = host.InData();
    PF_OutData out{};
    EXPECT_EQ(Module().effect_main(PF_Cmd_RENDER, &in, &out, shorter.get(), &output.world, nullptr),
              PF_Err_BAD_CALLBACK_PARAM);
    EXPECT_TRUE(host.Balanced());
  }
}

// A host may send commands out of the usual order: a render before any set-up, set-ups twice,
// set-downs without set-ups, a render after global set-down. The module keeps no state between
// commands, so each one still succeeds and each render gives the pixels of a render in order.
TEST(CommandOrder, OutOfOrderCommandsStillSucceedAndRenderTheSame) {
  const struct {
    const char* name;
    std::vector<PF_Cmd> commands;
  } cases[] = {
      {"a render first", {PF_Cmd_RENDER}},
      {"set-downs without set-ups", {PF_Cmd_GLOBAL_SETDOWN, PF_Cmd_SEQUENCE_SETDOWN, PF_Cmd_FRAME_SETDOWN, PF_Cmd_RENDER}},
      {"set-ups twice",
       {PF_Cmd_GLOBAL_SETUP, PF_Cmd_GLOBAL_SETUP, PF_Cmd_PARAMS_SETUP, PF_Cmd_PARAMS_SETUP, PF_Cmd_SEQUENCE_SETUP,
        PF_Cmd_SEQUENCE_SETUP, PF_Cmd_RENDER}},
      {"frame set-ups twice, renders twice", {PF_Cmd_FRAME_SETUP, PF_Cmd_FRAME_SETUP, PF_Cmd_RENDER, PF_Cmd_RENDER}},
      {"renders after the set-downs",
       {PF_Cmd_GLOBAL_SETUP, PF_Cmd_SEQUENCE_SETUP, PF_Cmd_SEQUENCE_SETDOWN, PF_Cmd_RENDER, PF_Cmd_GLOBAL_SETDOWN,
        PF_Cmd_RENDER}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingHost host;
    host.path = SPath(12, 9);
    HostImage input(PixelDepth::kArgb8, 12, 9);
    input.FillPattern(11);
    // The expected pixels come from one direct engine render, made before any command.
    const auto expected = RenderDirect(PixelDepth::kArgb8, input, host.path, DefaultSettings(), 12, 9);
    for (const PF_Cmd cmd : c.commands) {
      SCOPED_TRACE(std::to_string(cmd));
      // A fresh, zeroed output for each command, so each render is checked on its own.
      HostImage output(PixelDepth::kArgb8, 12, 9);
      ParamSet params(input.world);
      params.Mask(1);
      PF_InData in = host.InData();
      PF_OutData out{};
      // Every command with the records a render gets, as a host sends a frame's commands.
      EXPECT_EQ(Module().effect_main(cmd, &in, &out, params.data(), &output.world, nullptr), PF_Err_NONE);
      if (cmd == PF_Cmd_RENDER) {
        // Each render, wherever it falls in the order, must give the same pixels as the direct
        // render.
        EXPECT_EQ(output.Pixels(), expected);
      }
    }
    // Checked once after all of the case's commands, on the host that served them all.
    EXPECT_TRUE(host.Balanced());
  }
}

}  // namespace
}  // namespace smeartrace::testing
