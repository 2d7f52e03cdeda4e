// The renderer's host side against the real module, in process: what loading learns, renders
// that must equal direct engine calls, renders on several threads, the controls made from the
// declared parameters, and the field preview.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <thread>

#include <gtest/gtest.h>

#include "cli_error.h"
#include "cli_test_support.h"
#include "control_parsing.h"
#include "controls/controls.h"
#include "field_preview.h"
#include "hosting/effect_module.h"
#include "svg_path_data.h"

namespace smeartrace::cli {
namespace {

using namespace testing;

// Wraps test pixels as a preview image of the same depth and size, with the pixels converted to
// ARGB order by ToArgb.
preview::ArgbImage ImageFrom(const RgbaPixels& pixels) {
  preview::ArgbImage image(pixels.depth, pixels.width, pixels.height);
  image.pixels = ToArgb(pixels);
  return image;
}

// The module's declared parameters at their defaults, with the Mask control pointed at the host's
// path id so that a render has a mask to follow; the default Mask id is 0, which the no-mask test
// renders as no mask.
std::vector<PF_ParamDef> ParamsWithMask() {
  std::vector<PF_ParamDef> params = BuiltModule().params();
  params[1].u.path_d.path_id = EffectModule::kPathId;
  return params;
}

// Checks the registration strings, the effect kind, the version from global setup, and the
// parameter table declared at params setup, input layer first.
TEST(EffectModule, LearnsWhatAHostLearnsAtLoad) {
  const Registration& r = BuiltModule().registration();
  EXPECT_EQ(r.name, "Smeartrace");
  EXPECT_EQ(r.match_name, "Vorne_Smeartrace");
  EXPECT_EQ(r.category, "Blur & Sharpen");
  EXPECT_EQ(r.entry_point, "EffectMain");
  EXPECT_EQ(r.kind, 0x65464B54);  // 'eFKT'
  EXPECT_EQ(BuiltModule().global_setup().my_version, 0x80001u);

  const std::vector<PF_ParamDef>& params = BuiltModule().params();
  // Fourteen entries: the input layer at 0, then the controls from Mask at 1 to Ignore Alpha at
  // 13.
  ASSERT_EQ(params.size(), 14u);
  EXPECT_EQ(params[0].param_type, PF_Param_LAYER);
  EXPECT_STREQ(params[1].name, "Mask");
  EXPECT_STREQ(params[13].name, "Ignore Alpha");
  // Values start at the declared defaults, as in a new effect instance.
  EXPECT_EQ(params[2].u.fs_d.value, 100.0);
  EXPECT_EQ(params[9].u.sd.value, 16);
  EXPECT_EQ(params[10].u.bd.value, 1);
  EXPECT_EQ(params[1].u.path_d.path_id, 0);
}

TEST(EffectModule, AboutMessage) {
  // The title line and the description are separated by a carriage return.
  EXPECT_EQ(BuiltModule().About(), "Smeartrace, v1.0\rThis is an effect that applies blur in the direction of the mask path.");
}

// A missing file does not load at all, and a real shared library without the two entry points
// loads but is rejected; only a substring of each message is checked, so the full error may carry
// more text.
TEST(EffectModule, LoadErrors) {
  const struct {
    std::string file, message;
  } cases[] = {
      {"/nonexistent/smeartrace.so", "cannot load the effect module /nonexistent/smeartrace.so"},
      {"libm.so.6", "libm.so.6 is not an effect module (no PluginDataEntryFunction or no EffectMain)"},
  };
  for (const auto& c : cases) {
    try {
      EffectModule module(c.file);
      // Reached only when the constructor returned instead of throwing CliError.
      ADD_FAILURE() << "loaded " << c.file;
    } catch (const CliError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

// Runs each render test at 8-bit, 16-bit and float depth, as instantiated below.
class RenderThroughModule : public ::testing::TestWithParam<PixelDepth> {};

// The module, driven through the host with its controls set in the parameter table, must give the
// same bytes as the engine called directly with the same settings and path.
TEST_P(RenderThroughModule, EqualsADirectEngineCall) {
  const PixelDepth depth = GetParam();
  const preview::ArgbImage input = ImageFrom(RandomPixels(depth, 32, 24, 11));
  const std::vector<PF_PathVertex> path = {{3, 20, 3, 20, 10, 2}, {29, 5, 20, 25, 29, 5}};

  TestControls controls;
  controls.blur_amount = 3.5;
  controls.smoothness = 0.3;
  std::vector<PF_ParamDef> params = ParamsWithMask();
  // The same values go into both the parameter table and TestControls, whose Settings() feed the
  // direct call; indexes 2 and 7 are Blur Amount and Smoothness, as the option parsing tests below
  // also show.
  params[2].u.fs_d.value = controls.blur_amount;
  params[7].u.fs_d.value = controls.smoothness;

  preview::ArgbImage through_module(depth, input.width, input.height);
  RenderRequest request;
  request.input = &input;
  request.output = &through_module;
  request.params = params;
  request.path = path;
  std::vector<int32_t> reports;
  // Progress is reported against a total of 100, and the checks below require it to start at 0 and
  // end at 100.
  request.progress = [&](int32_t current, int32_t total) {
    EXPECT_EQ(total, 100);
    reports.push_back(current);
  };
  BuiltModule().Render(request);

  preview::ArgbImage direct(depth, input.width, input.height);
  RunBlurEngine(depth, {}, path, input.view(), direct.view(), controls.Settings());
  EXPECT_EQ(through_module.pixels, direct.pixels);
  // Guards against a vacuous pass: if the blur left the image unchanged, equal outputs would prove
  // nothing.
  EXPECT_NE(through_module.pixels, input.pixels) << "the blur changed nothing: the test shows nothing";
  ASSERT_FALSE(reports.empty());
  EXPECT_EQ(reports.front(), 0);
  EXPECT_EQ(reports.back(), 100);
}

// With Mask left at its default the module blurs nothing, so the output must be a byte-for-byte
// copy of the input even though a path is supplied.
TEST_P(RenderThroughModule, WithoutAMaskTheOutputIsTheInput) {
  const PixelDepth depth = GetParam();
  const preview::ArgbImage input = ImageFrom(RandomPixels(depth, 9, 5, 2));
  preview::ArgbImage output(depth, input.width, input.height);
  RenderRequest request;
  request.input = &input;
  request.output = &output;
  request.params = BuiltModule().params();  // Mask: none
  const std::vector<PF_PathVertex> path = {{0, 0, 0, 0, 0, 0}, {8, 4, 8, 4, 8, 4}};
  request.path = path;
  BuiltModule().Render(request);
  EXPECT_EQ(output.pixels, input.pixels);
}

// An animated mask: the module checks the path out at the render's time, and the host answers
// with the path of the frame that time falls in.
TEST(EffectModule, ChecksThePathOutAtTheFramesTime) {
  const preview::ArgbImage input = ImageFrom(RandomPixels(PixelDepth::kArgb8, 32, 24, 5));
  // Three different paths; each still render below uses one of them with no path_at, so a render's
  // output shows which path it used.
  const std::vector<std::vector<PF_PathVertex>> paths = {
      path_data::ParseSvgPathData("M 2 2 L 30 22"), path_data::ParseSvgPathData("M 30 2 C 20 30 10 -10 2 22"),
      path_data::ParseSvgPathData("M 16 0 L 16 23")};
  std::vector<PF_ParamDef> params = ParamsWithMask();
  params[2].u.fs_d.value = 2;

  // Renders with `still` as the request's path; when animated, path_at also answers per frame, so
  // the output shows whether the module asked for the path at the render's time or just took the
  // still one.
  auto render = [&](std::span<const PF_PathVertex> still, A_long time, A_u_long time_scale, bool animated) {
    preview::ArgbImage output(input.depth, input.width, input.height);
    RenderRequest request;
    request.input = &input;
    request.output = &output;
    request.params = params;
    request.path = still;
    if (animated) {
      // Frame 10 gives paths[0], 11 gives paths[1], and 12 gives paths[2]; frames outside that
      // range clamp to the nearest end, so frame 40 gives 40 - 10 = 30, clamped to 2.
      request.path_at = [&](A_long frame) {
        return std::span<const PF_PathVertex>(paths[static_cast<size_t>(std::clamp<A_long>(frame - 10, 0, 2))]);
      };
    }
    request.current_time = time;
    request.time_scale = time_scale;
    BuiltModule().Render(request);
    return output.pixels;
  };
  std::vector<std::vector<unsigned char>> stills;
  for (const auto& path : paths) stills.push_back(render(path, 0, 25, false));
  // The stills must differ, or matching one of them would not identify the path.
  ASSERT_NE(stills[0], stills[1]);
  ASSERT_NE(stills[1], stills[2]);

  const struct {
    const char* name;
    A_long time;
    A_u_long time_scale;
    size_t path;
  } cases[] = {
      {"FirstFrame", 10, 25, 0}, {"SecondFrame", 11, 25, 1}, {"ThirdFrame", 12, 25, 2},
      {"AnotherTimeScale", 11, 50, 1}, {"HeldAfterTheLast", 40, 25, 2},
  };
  // Time 11 at scale 50 is expected to give the same path as time 11 at scale 25, and time 40
  // holds the last path.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // `paths[0]` as the still path: a host that ignored the time would render it every time.
    EXPECT_EQ(render(paths[0], c.time, c.time_scale, true), stills[c.path]);
  }
}

// Names the instances Bits8, Bits16 and Float instead of numeric indexes.
INSTANTIATE_TEST_SUITE_P(Depths, RenderThroughModule,
                         ::testing::Values(PixelDepth::kArgb8, PixelDepth::kArgb16, PixelDepth::kArgbFloat),
                         [](const auto& info) {
                           return info.param == PixelDepth::kArgb8    ? std::string("Bits8")
                                  : info.param == PixelDepth::kArgb16 ? std::string("Bits16")
                                                                      : std::string("Float");
                         });

// Four renders of different inputs run through the one loaded module at the same time, and each
// must match the same input rendered alone afterwards.
TEST(EffectModule, RendersOnSeveralThreadsAtOnce) {
  const std::vector<PF_PathVertex> path = path_data::ParseSvgPathData("M 2 2 C 10 30 20 -10 30 20");
  const std::vector<PF_ParamDef> params = ParamsWithMask();
  std::vector<preview::ArgbImage> inputs, outputs;
  for (unsigned i = 0; i < 4; ++i) {
    inputs.push_back(ImageFrom(RandomPixels(PixelDepth::kArgb16, 32, 24, 100 + i)));
    outputs.emplace_back(PixelDepth::kArgb16, 32, 24);
  }
  {
    std::vector<std::jthread> threads;
    for (size_t i = 0; i < inputs.size(); ++i) {
      // `i` is captured by value so that each thread keeps its own index; everything else is
      // shared by reference and outlives the threads.
      threads.emplace_back([&, i] {
        RenderRequest request;
        request.input = &inputs[i];
        request.output = &outputs[i];
        request.params = params;
        request.path = path;
        BuiltModule().Render(request);
      });
    }
  }
  for (size_t i = 0; i < inputs.size(); ++i) {
    preview::ArgbImage alone(PixelDepth::kArgb16, 32, 24);
    RenderRequest request;
    request.input = &inputs[i];
    request.output = &alone;
    request.params = params;
    request.path = path;
    BuiltModule().Render(request);
    EXPECT_EQ(outputs[i].pixels, alone.pixels) << "frame " << i;
  }
}

// ---- Controls made from the declared table ---------------------------------------------------

struct Parsed {
  // The parameter table after parsing, filled only when the callback ran.
  std::vector<PF_ParamDef> values;
  std::string error;
  int status = 0;
};

// Parses option arguments and, from the callback, reads the values back with Mask set to the
// host's path id; the failure's message and status are kept for the checks.
Parsed ParseControls(std::vector<std::string> args) {
  Parsed parsed;
  const ParseFailure failure = ParseControlArgs(
      std::move(args), [&](ControlOptions& controls) { parsed.values = controls.Values(EffectModule::kPathId); });
  parsed.error = failure.error;
  parsed.status = failure.status;
  return parsed;
}

// The option name is the declared name in lower case, with each run of spaces or dashes made into
// one hyphen and the ends trimmed.
TEST(Controls, OptionNamesComeFromTheDeclaredNames) {
  EXPECT_EQ(OptionName("Start Fall Off"), "start-fall-off");
  EXPECT_EQ(OptionName("Blur Amount"), "blur-amount");
  EXPECT_EQ(OptionName("  Odd -- Name 2 "), "odd-name-2");
}

// Covers a value after a space, the --option=value form, an on/off value and a bare switch;
// controls that are not named keep their declared defaults.
TEST(Controls, ValuesDefaultsAndSwitches) {
  const Parsed p = ParseControls({"--blur-amount", "12.5", "--samples", "64", "--dynamic-sampling", "off", "--reverse",
                                  "--smoothness=0"});
  ASSERT_EQ(p.error, "");
  EXPECT_EQ(p.values[1].u.path_d.path_id, EffectModule::kPathId);
  EXPECT_EQ(p.values[2].u.fs_d.value, 12.5);
  EXPECT_EQ(p.values[3].u.fs_d.value, 100.0);  // untouched: the declared default
  EXPECT_EQ(p.values[7].u.fs_d.value, 0.0);
  EXPECT_EQ(p.values[9].u.sd.value, 64);
  EXPECT_EQ(p.values[10].u.bd.value, 0);
  EXPECT_EQ(p.values[11].u.bd.value, 1);
  EXPECT_EQ(p.values[12].u.bd.value, 0);
}

// Every bad value exits with the usage status: values past either limit, nan, a number too large
// to parse, a word, and a fraction for an integer control; both ends of a range are themselves
// accepted.
TEST(Controls, ValuesOutsideTheDeclaredRangeNameTheControlAndItsRange) {
  const struct {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"--blur-amount", "500.01"}, "--blur-amount 500.01 is out of range: Blur Amount takes 0 to 500"},
      {{"--start-blur=-1"}, "--start-blur -1 is out of range: Start Blur takes 0 to 100"},
      {{"--smoothness", "1.5"}, "--smoothness 1.5 is out of range: Smoothness takes 0 to 1"},
      {{"--smoothness", "nan"}, "Smoothness takes 0 to 1"},
      {{"--samples", "3"}, "--samples 3 is out of range: Samples takes 4 to 64"},
      {{"--samples", "65"}, "--samples 65 is out of range: Samples takes 4 to 64"},
      {{"--samples", "99999999999999"}, "Samples takes 4 to 64"},
      {{"--dynamic-sampling", "maybe"}, "--dynamic-sampling maybe: Dynamic Sampling takes on or off"},
      {{"--taper", "ten"}, "taper"},
      {{"--samples", "16.5"}, "samples"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[0]);
    const Parsed p = ParseControls(c.args);
    EXPECT_NE(p.error.find(c.message), std::string::npos) << p.error;
    EXPECT_EQ(p.status, kExitUsage);
  }
  // The limits themselves are valid.
  EXPECT_EQ(ParseControls({"--blur-amount", "500", "--samples", "4", "--taper", "0"}).error, "");
}

// ---- Field preview ---------------------------------------------------------------------------

TEST(FieldPreview, HueFollowsTheSmearAndBrightnessItsReach) {
  // A horizontal path from (0, 10) to (40, 10) across a 40 by 20 field, with smoothness 0.
  const std::vector<PF_PathVertex> rightwards = path_data::ParseSvgPathData("M 0 10 L 40 10");
  TestControls controls;
  BlurSettings settings = controls.Settings();
  settings.smoothness = 0;
  const preview::ArgbImage forward = preview::RenderFieldPreview(rightwards, 40, 20, settings);
  // Pixel 20 of row 2, eight rows above the path; the image has 4 bytes per pixel in ARGB order,
  // so byte 0 is alpha.
  const uint8_t* p = forward.row(2) + 4 * 20;  // off the path
  EXPECT_EQ(std::vector<int>(p, p + 4), std::vector<int>({255, 255, 0, 0})) << "full-reach red: to the right";

  settings.not_reversed = false;  // Reverse: the samples lie ahead, the smear runs left
  const preview::ArgbImage backward = preview::RenderFieldPreview(rightwards, 40, 20, settings);
  const uint8_t* q = backward.row(2) + 4 * 20;
  // Reversed, the colour turns to cyan: red 0, green and blue 255.
  EXPECT_EQ(std::vector<int>(q, q + 4), std::vector<int>({255, 0, 255, 255})) << "cyan: to the left";

  // With both ends at 50 the third byte is expected to be 64, which is a quarter of 255 rounded.
  settings.start_blur = settings.end_blur = 50;  // half strength: a quarter of the reach
  const preview::ArgbImage half = preview::RenderFieldPreview(rightwards, 40, 20, settings);
  const uint8_t* r = half.row(2) + 4 * 20;
  EXPECT_EQ(r[2], 64);
}

}  // namespace
}  // namespace smeartrace::cli
