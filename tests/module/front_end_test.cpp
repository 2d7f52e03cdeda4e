// The render front end with the engine call replaced: what the engine is handed (vertices,
// settings, views), and that the path is checked in and every suite released when the engine
// throws. Also the guard that turns exceptions into host error codes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "command_guard.h"
#include "param_settings.h"
#include "recording_host.h"
#include "render_fixtures.h"
#include "render_front_end.h"

namespace smeartrace::testing {
namespace {

// What the stand-in engine saw, and what it does.
struct EngineCallRecord {
  int calls = 0;
  PixelDepth depth{};
  // Vertices in the engine's own vertex type, compared field by field with the host's by
  // SameVertex.
  std::vector<smeartrace::PF_PathVertex> vertices;
  ImageView input, output;
  // Rows are appended without their stride padding, so this holds width x height x bytes-per-pixel
  // bytes.
  std::vector<std::byte> input_pixels;  // copied during the call
  BlurSettings settings;
  bool had_progress = false;
  // Chosen per case; StandInEngine throws it only after recording the call.
  enum class Throw { kNothing, kBadAlloc, kHostError, kLogicError } throws = Throw::kNothing;
};
// The plain function StandInEngine reaches the current test's record through this thread-local
// pointer. The fixture points it at its member, and some tests point it at a local record instead.
thread_local EngineCallRecord* engine_record = nullptr;

void StandInEngine(PixelDepth depth, const ProgressCallback& progress, std::span<const smeartrace::PF_PathVertex> v,
                   const ImageView& input, const ImageView& output, const BlurSettings& settings,
                   const ExecutionOptions&) {
  // Dereferenced unchecked, so engine_record must be set before any front-end call.
  EngineCallRecord& r = *engine_record;
  ++r.calls;
  r.depth = depth;
  r.vertices.assign(v.begin(), v.end());
  r.input = input;
  r.output = output;
  r.settings = settings;
  r.had_progress = static_cast<bool>(progress);
  // Copies each row's first width * BytesPerPixel(depth) bytes, stepping by stride; for 12 pixels
  // of 8-bit ARGB each row adds 48 bytes.
  for (int32_t y = 0; y < input.height; ++y) {
    const auto* row = static_cast<const std::byte*>(input.base) + static_cast<std::ptrdiff_t>(y) * input.stride;
    r.input_pixels.insert(r.input_pixels.end(), row, row + input.width * BytesPerPixel(depth));
  }
  // Throwing after the recording lets a test check both what the engine got and how the front end
  // cleans up.
  switch (r.throws) {
    case EngineCallRecord::Throw::kNothing:
      return;
    case EngineCallRecord::Throw::kBadAlloc:
      throw std::bad_alloc();
    case EngineCallRecord::Throw::kHostError:
      throw HostError{PF_Err_BAD_CALLBACK_PARAM};
    case EngineCallRecord::Throw::kLogicError:
      throw std::length_error("vector too long");
  }
}

// Members are built in declaration order. params takes input's world and in takes host's data, so
// those members must stay after input and host.
class FrontEnd : public ::testing::Test {
 protected:
  FrontEnd() { engine_record = &record; }
  ~FrontEnd() override { engine_record = nullptr; }

  // Runs the front end inside RunGuarded, so any exception becomes a host error code, and always
  // renders into the fixture's output world.
  PF_Err Run(PixelDepth depth = PixelDepth::kArgb8) {
    return RunGuarded([&] {
      RenderFrontEnd(depth, in, params.data(), output.world, &StandInEngine);
      return PF_Err_NONE;
    });
  }

  EngineCallRecord record;
  RecordingHost host;
  HostImage input{PixelDepth::kArgb8, 12, 8, 4};
  HostImage output{PixelDepth::kArgb8, 12, 8};
  ParamSet params{input.world};
  PF_InData in = host.InData();
};

// Compares the engine's vertex type with the host's field by field with exact equality, so any
// rounding or reordering of the six values fails.
bool SameVertex(const smeartrace::PF_PathVertex& a, const ::PF_PathVertex& b) {
  return a.x == b.x && a.y == b.y && a.tan_in_x == b.tan_in_x && a.tan_in_y == b.tan_in_y &&
         a.tan_out_x == b.tan_out_x && a.tan_out_y == b.tan_out_y;
}

TEST_F(FrontEnd, HandsTheEngineVerticesZeroToNAsTheHostGaveThem) {
  struct Case {
    A_long segments;
    std::vector<A_long> failing;
    std::vector<size_t> kept;  // which host vertices reach the engine
  };
  // Fractional, negative and large coordinates show whether the values pass through unconverted.
  const std::vector<::PF_PathVertex> path = {{1.25, 2.5, 0.125, -3, 4e6, 5},
                                           {6, 7, 8, 9, 10, 11},
                                           {-12.5, 13, 14, 15, 16, 17.75},
                                           {18, 19, 20, 21, 22, 23},
                                           {24, 25, 26, 27, 28, 29}};
  // The engine gets segments + 1 vertices in order, less any the host fails to give. One segment
  // keeps 0 and 1, four keep 0 to 4, and a failing vertex 2 leaves 0, 1, 3 and 4. When 0 to 2 all
  // fail, none remain.
  for (const Case& c : {Case{1, {}, {0, 1}}, Case{4, {}, {0, 1, 2, 3, 4}}, Case{4, {2}, {0, 1, 3, 4}},
                        Case{2, {0, 1, 2}, {}}}) {
    SCOPED_TRACE(std::to_string(c.segments) + " segments, " + std::to_string(c.failing.size()) + " failing");
    // A fresh record and host for each case, so counts from earlier cases do not add up.
    EngineCallRecord fresh;
    engine_record = &fresh;
    RecordingHost local;
    local.path = path;
    local.segment_count_override = true;
    local.segment_count = c.segments;
    local.failing_vertices.insert(c.failing.begin(), c.failing.end());
    PF_InData local_in = local.InData();
    params.Mask(5);
    // Called directly rather than through Run, so an exception fails the test instead of becoming
    // an error code.
    RenderFrontEnd(PixelDepth::kArgb8, local_in, params.data(), output.world, &StandInEngine);

    ASSERT_EQ(fresh.calls, 1);  // called even when fewer than two vertices remain
    ASSERT_EQ(fresh.vertices.size(), c.kept.size());
    for (size_t i = 0; i < c.kept.size(); ++i) EXPECT_TRUE(SameVertex(fresh.vertices[i], path[c.kept[i]])) << i;
    EXPECT_TRUE(local.Balanced());
  }
}

TEST_F(FrontEnd, WithoutSegmentsTheEngineIsNotCalled) {
  host.path = SPath(12, 8);
  host.segment_count_override = true;
  host.segment_count = 0;
  params.Mask(5);
  EXPECT_EQ(Run(), PF_Err_NONE);
  EXPECT_EQ(record.calls, 0);
  // With zero segments the engine is skipped, yet the path is still checked in exactly once.
  EXPECT_EQ(host.checkins.size(), 1u);
}

TEST_F(FrontEnd, TheEngineGetsTheOutputAndAProgressReporter) {
  host.path = SPath(12, 8);
  params.Mask(5);
  ASSERT_EQ(Run(), PF_Err_NONE);
  ASSERT_EQ(record.calls, 1);
  // The output view points at the output world's own pixels and stride.
  EXPECT_EQ(record.output.base, output.world.data);
  EXPECT_EQ(record.output.stride, output.world.rowbytes);
  EXPECT_EQ(record.output.width, 12);
  EXPECT_EQ(record.output.height, 8);
  EXPECT_EQ(record.input.base, input.world.data);  // a separate, large enough input is used as it is
  EXPECT_EQ(record.input.stride, input.world.rowbytes);
  EXPECT_TRUE(record.had_progress);
}

TEST_F(FrontEnd, ASmallerInputReachesTheEngineAsAZeroPaddedCopyOfTheOutputsSize) {
  HostImage small(PixelDepth::kArgb8, 5, 3, 8);
  small.FillPattern(21);
  params[0].u.ld = small.world;
  host.path = SPath(12, 8);
  params.Mask(5);
  ASSERT_EQ(Run(), PF_Err_NONE);
  ASSERT_EQ(record.calls, 1);
  EXPECT_EQ(record.input.width, 12);
  EXPECT_EQ(record.input.height, 8);
  // The expected copy has the output's 12x8 size. The input's 5 pixels of 4 bytes in each of its 3
  // rows sit at the top left, and everything else is zero.
  HostImage padded(PixelDepth::kArgb8, 12, 8);
  for (int32_t y = 0; y < 3; ++y) std::memcpy(padded.Pixel(0, y), small.Pixel(0, y), 5 * 4);
  EXPECT_EQ(record.input_pixels, padded.Pixels());
}

TEST_F(FrontEnd, AnInputOverlappingTheOutputReachesTheEngineAsASeparateCopy) {
  input.FillPattern(22);
  const std::vector<std::byte> before = input.Pixels();
  params[0].u.ld = input.world;
  host.path = SPath(12, 8);
  params.Mask(5);
  // Input and output are the same world, so the engine must get a different buffer holding the
  // pixels as they were before the render.
  RenderFrontEnd(PixelDepth::kArgb8, in, params.data(), input.world, &StandInEngine);
  ASSERT_EQ(record.calls, 1);
  EXPECT_NE(record.input.base, input.world.data);
  EXPECT_EQ(record.input_pixels, before);
}

TEST_F(FrontEnd, WhenTheEngineThrowsThePathIsCheckedInAndEverySuiteReleased) {
  struct Case {
    const char* name;
    EngineCallRecord::Throw what;
    PF_Err result;
  };
  // Memory and library errors both become PF_Err_INTERNAL_STRUCT_DAMAGED; a HostError keeps its
  // own code.
  for (const Case& c : {Case{"out of memory", EngineCallRecord::Throw::kBadAlloc, PF_Err_INTERNAL_STRUCT_DAMAGED},
                        Case{"length error", EngineCallRecord::Throw::kLogicError, PF_Err_INTERNAL_STRUCT_DAMAGED},
                        Case{"host error code", EngineCallRecord::Throw::kHostError, PF_Err_BAD_CALLBACK_PARAM}}) {
    SCOPED_TRACE(c.name);
    RecordingHost local;
    local.path = SPath(12, 8);
    EngineCallRecord throwing;
    throwing.throws = c.what;
    engine_record = &throwing;
    PF_InData local_in = local.InData();
    params.Mask(5);
    // RenderCommand rather than RenderFrontEnd: the whole command, with its own suite handling,
    // runs inside the guard.
    const PF_Err err = RunGuarded([&] {
      return RenderCommand(local_in, params.data(), output.world, &StandInEngine);
    });
    EXPECT_EQ(err, c.result);
    EXPECT_EQ(throwing.calls, 1);
    // Even on an exception the path is checked in once, and releasing the path query suite is the
    // host's last event.
    EXPECT_EQ(local.checkins.size(), 1u);
    EXPECT_EQ(local.events.back(), "release PF Path Query Suite 1");
    EXPECT_TRUE(local.Balanced());
  }
}

// ---- BlurSettings from the controls ----------------------------------------------------------

void ExpectSameSettings(const BlurSettings& got, const BlurSettings& expected) {
  // Floats are compared exactly too, so the settings must be computed in the same float steps as
  // the expectations.
  EXPECT_EQ(got.samples, expected.samples);
  EXPECT_EQ(got.amount, expected.amount);
  EXPECT_EQ(got.taper, expected.taper);
  EXPECT_EQ(got.start_blur, expected.start_blur);
  EXPECT_EQ(got.end_blur, expected.end_blur);
  EXPECT_EQ(got.start_fall_off, expected.start_fall_off);
  EXPECT_EQ(got.end_fall_off, expected.end_fall_off);
  EXPECT_EQ(got.bidirectional, expected.bidirectional);
  EXPECT_EQ(got.not_reversed, expected.not_reversed);
  EXPECT_EQ(got.dynamic_sampling, expected.dynamic_sampling);
  EXPECT_EQ(got.smoothness, expected.smoothness);
  EXPECT_EQ(got.ignore_alpha, expected.ignore_alpha);
}


TEST(MakeBlurSettings, DerivesEachFieldFromItsControl) {
  struct Case {
    const char* name;
    void (*params)(ParamSet&, PF_InData&);
    void (*expected)(BlurSettings&);
  };
  // Each case changes only some controls or in_data fields and the matching settings fields; every
  // other field must stay at DefaultSettings().
  const Case cases[] = {
      {"defaults", [](ParamSet&, PF_InData&) {}, [](BlurSettings&) {}},
      {"downsample 1/2, amount 100", [](ParamSet&, PF_InData& in) { in.downsample_x = {1, 2}; },
       [](BlurSettings& s) { s.amount = 250.0f; }},
      {"downsample 0/2", [](ParamSet&, PF_InData& in) { in.downsample_x = {0, 2}; },
       [](BlurSettings& s) { s.amount = 500.0f; }},
      {"downsample 1/0", [](ParamSet&, PF_InData& in) { in.downsample_x = {1, 0}; },
       [](BlurSettings& s) { s.amount = 500.0f; }},
      {"downsample -1/2", [](ParamSet&, PF_InData& in) { in.downsample_x = {-1, 2}; },
       [](BlurSettings& s) { s.amount = 500.0f; }},
      {"downsample 1/3: (1/3) x 5 in floats, then x amount",
       [](ParamSet& p, PF_InData& in) {
         in.downsample_x = {1, 3};
         p.Float(2, 7);
       },
       [](BlurSettings& s) {
         // Computed in the same float order the module must use, since another order can change
         // the last bit.
         const float factor = (1.0f / 3.0f) * 5.0f;
         s.amount = factor * 7.0f;
       }},
      {"vertical downsample unused", [](ParamSet&, PF_InData& in) { in.downsample_y = {1, 8}; },
       [](BlurSettings&) {}},
      {"taper 10 is 1, taper 0 is 0", [](ParamSet& p, PF_InData&) { p.Float(8, 0); },
       [](BlurSettings& s) { s.taper = 0.0f; }},
      {"taper 37.5", [](ParamSet& p, PF_InData&) { p.Float(8, 37.5); },
       [](BlurSettings& s) { s.taper = 37.5f * 0.1f; }},
      {"sliders narrowed to float",
       [](ParamSet& p, PF_InData&) { p.Float(3, 0.1).Float(4, 99.99).Float(5, 1.0 / 3.0).Float(6, 2.5).Float(7, 0.3); },
       [](BlurSettings& s) {
         s.start_blur = 0.1f, s.end_blur = 99.99f, s.start_fall_off = static_cast<float>(1.0 / 3.0);
         s.end_fall_off = 2.5f, s.smoothness = 0.3f;
       }},
      {"samples as given", [](ParamSet& p, PF_InData&) { p.Samples(37); }, [](BlurSettings& s) { s.samples = 37; }},
      {"samples above the range held at 64", [](ParamSet& p, PF_InData&) { p.Samples(2'000'000'000); },
       [](BlurSettings& s) { s.samples = 64; }},
      {"negative samples held at 4", [](ParamSet& p, PF_InData&) { p.Samples(-7); }, [](BlurSettings& s) { s.samples = 4; }},
      {"reverse on", [](ParamSet& p, PF_InData&) { p.Check(11, 1); }, [](BlurSettings& s) { s.not_reversed = false; }},
      {"any non-zero checkbox is on", [](ParamSet& p, PF_InData&) { p.Check(10, 0).Check(12, -1).Check(13, 256); },
       [](BlurSettings& s) {
         s.dynamic_sampling = false;
         s.bidirectional = true;
         s.ignore_alpha = true;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingHost host;
    PF_InData in = host.InData();
    // An empty layer world; only the controls and in_data feed the settings.
    ParamSet params(PF_EffectWorld{});
    c.params(params, in);
    BlurSettings expected = DefaultSettings();
    c.expected(expected);
    ExpectSameSettings(MakeBlurSettings(in, params.data()), expected);
  }
}

// The values of every control at its declared default, as the module's table gives them.
ControlValues TableDefaults() {
  // Each entry is indexed by its control's own index; indices that no control uses stay
  // value-initialised.
  ControlValues values{};
  for (const ControlInfo& control : ControlTable()) values[static_cast<size_t>(control.index)] = control.dflt;
  return values;
}

// BlurSettings' own defaults restate the controls' defaults in the engine's units; they must stay
// what the table's defaults map to at full resolution, and so must the literal defaults above.
TEST(MakeBlurSettings, TheEnginesDefaultsAreTheControlsDefaults) {
  // The overload that takes a scale and raw values, at scale 1.0, the full-resolution case.
  ExpectSameSettings(MakeBlurSettings(1.0f, TableDefaults()), BlurSettings{});
  // The test's literal defaults must also equal BlurSettings' own, so the cases above start from
  // the same values.
  ExpectSameSettings(BlurSettings{}, DefaultSettings());
}

// A Samples value that is not a number (a host passing doubles, the playground) takes Samples'
// declared default, whatever the other controls are.
TEST(MakeBlurSettings, SamplesThatIsNotANumberTakesItsDeclaredDefault) {
  // Both dynamic-sampling states are tried, so the fallback cannot depend on that checkbox.
  for (const double dynamic : {0.0, 1.0}) {
    ControlValues values = TableDefaults();
    values[kParamSamples] = std::nan("");
    values[kParamDynamicSampling] = dynamic;
    // The result is the table's Samples default converted to int32_t, not the 4 to 64 clamp that a
    // number gets.
    EXPECT_EQ(MakeBlurSettings(1.0f, values).samples, static_cast<int32_t>(FindControl(kParamSamples)->dflt));
  }
}

// ---- The guard ---------------------------------------------------------------------------------

TEST(RunGuarded, TurnsEveryExceptionIntoAHostErrorCode) {
  struct Case {
    const char* name;
    std::function<PF_Err()> handler;
    PF_Err result;
  };
  // 516 is PF_Err_BAD_CALLBACK_PARAM thrown inside a HostError. 512 is the code that the front-end
  // cases expect as PF_Err_INTERNAL_STRUCT_DAMAGED for any other exception.
  const Case cases[] = {
      {"returns success", [] { return PF_Err{0}; }, 0},
      {"returns a code", [] { return PF_Err{33}; }, 33},
      {"host error", []() -> PF_Err { throw HostError{PF_Err_BAD_CALLBACK_PARAM}; }, 516},
      {"negative host error", []() -> PF_Err { throw HostError{-2}; }, -2},
      {"out of memory", []() -> PF_Err { throw std::bad_alloc(); }, 512},
      {"library error", []() -> PF_Err { throw std::runtime_error("x"); }, 512},
      // A bare integer is not a host status, whoever threw it, even one equal to a host code.
      {"stray PF_Err-sized integer", []() -> PF_Err { throw static_cast<PF_Err>(516); }, 512},
      {"stray int", []() -> PF_Err { throw 5; }, 512},
      {"stray long long", []() -> PF_Err { throw 5LL; }, 512},
      {"text", []() -> PF_Err { throw "text"; }, 512},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(RunGuarded(c.handler), c.result);
  }
}

}  // namespace
}  // namespace smeartrace::testing
