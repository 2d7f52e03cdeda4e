// The renderer's handling of pixels around the effect, end to end through the built program:
// colour under alpha 0, pixels the effect leaves alone going out as stored, light at zero alpha,
// output depth, channel layouts, metadata and rendering in linear light.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>

#include <gtest/gtest.h>
#include <OpenImageIO/half.h>
#include <OpenImageIO/imageio.h>

#include "cli_test_support.h"

namespace smeartrace::cli {
namespace {

using namespace testing;
namespace fs = std::filesystem;

constexpr const char* kAcross = "M 1 4 L 22 4";  // left to right through a 24 x 8 picture

double Max(PixelDepth depth) { return depth == PixelDepth::kArgb8 ? 255 : depth == PixelDepth::kArgb16 ? 65535 : 1; }

// A picture made of `channels` channels per pixel, each given as a fraction of full scale.
RgbaPixels Picture(PixelDepth depth, int width, int height, int channels,
                   const std::function<double(int x, int y, int c)>& value) {
  RgbaPixels p;
  p.depth = depth;
  p.width = width;
  p.height = height;
  p.channels = channels;
  const size_t size = depth == PixelDepth::kArgb8 ? 1 : depth == PixelDepth::kArgb16 ? 2 : 4;
  p.bytes.resize(static_cast<size_t>(width) * height * channels * size);
  for (int y = 0, i = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      for (int c = 0; c < channels; ++c, ++i) {
        const double v = value(x, y, c);
        if (depth == PixelDepth::kArgb8) p.data<uint8_t>()[i] = static_cast<uint8_t>(std::lround(v * 255));
        if (depth == PixelDepth::kArgb16) p.data<uint16_t>()[i] = static_cast<uint16_t>(std::lround(v * 65535));
        if (depth == PixelDepth::kArgbFloat) p.data<float>()[i] = static_cast<float>(v);
      }
  return p;
}

// Any layout of 1 to 4 channels in the engine's ARGB order: grey fills red, green and blue;
// without alpha the picture is opaque.
std::vector<unsigned char> AsArgb(const RgbaPixels& p) {
  if (p.channels >= 3) return ToArgb(p);
  RgbaPixels rgba = p;
  rgba.channels = 4;
  const size_t size = p.bytes.size() / (static_cast<size_t>(p.width) * p.height * p.channels);
  rgba.bytes.assign(static_cast<size_t>(p.width) * p.height * 4 * size, 0);
  for (size_t i = 0; i < static_cast<size_t>(p.width) * p.height; ++i) {
    const unsigned char* src = p.bytes.data() + i * p.channels * size;
    unsigned char* dst = rgba.bytes.data() + i * 4 * size;
    for (int c = 0; c < 3; ++c) std::memcpy(dst + c * size, src, size);
    if (p.channels == 2) {
      std::memcpy(dst + 3 * size, src + size, size);
    } else {
      const uint16_t max16 = 65535;
      const float one = 1.0f;
      const uint8_t max8 = 255;
      std::memcpy(dst + 3 * size, size == 1 ? static_cast<const void*>(&max8) : size == 2 ? static_cast<const void*>(&max16) : &one, size);
    }
  }
  return ToArgb(rgba);
}

// The module's output for `argb` through a direct engine call.
std::vector<unsigned char> Engine(PixelDepth depth, int width, int height, std::vector<unsigned char> argb,
                                  const char* path, const BlurSettings& settings) {
  std::vector<unsigned char> out(argb.size());
  const int32_t stride = static_cast<int32_t>(argb.size() / height);
  const std::vector<PF_PathVertex> vertices = {{1, 4, 1, 4, 1, 4}, {22, 4, 22, 4, 22, 4}};
  EXPECT_STREQ(path, kAcross);
  RunBlurEngine(depth, {}, vertices, ImageView{argb.data(), stride, width, height, depth},
                ImageView{out.data(), stride, width, height, depth}, settings);
  return out;
}

struct FileFacts {
  std::string type;
  std::vector<std::string> channels;
  OIIO::ImageSpec spec;
};
FileFacts Facts(const std::string& file) {
  auto in = OIIO::ImageInput::open(file);
  if (!in) return {"unreadable", {}, {}};
  return {in->spec().format.c_str(), in->spec().channelnames, in->spec()};
}

// Quiet: the log's line per file is not what these tests read; warnings print all the same.
std::vector<std::string> RenderArgs(const std::string& in, const std::string& out, std::vector<std::string> extra) {
  std::vector<std::string> args = {"render", in, "-o", out, "--path", kAcross, "-q"};
  args.insert(args.end(), extra.begin(), extra.end());
  return args;
}

// Left half opaque mid grey, right half fully transparent with red hidden under alpha 0: the
// smear drags the grey to the right over the hidden red.
struct HiddenColourCase {
  const char* name;
  PixelDepth depth;
  const char* file;
};
void PrintTo(const HiddenColourCase& c, std::ostream* os) { *os << c.name; }
class HiddenColour : public ::testing::TestWithParam<HiddenColourCase> {};

TEST_P(HiddenColour, StaysHiddenUnlessAskedToKeepIt) {
  const HiddenColourCase& c = GetParam();
  ScratchDir dir;
  const RgbaPixels input = Picture(c.depth, 24, 8, 4, [](int x, int, int ch) {
    if (x < 12) return ch == 3 ? 1.0 : 0.5;
    return ch == 0 ? 1.0 : 0.0;
  });
  WritePixels(dir / c.file, input);
  TestControls controls;
  controls.blur_amount = 2;

  for (const bool keep : {false, true}) {
    SCOPED_TRACE(keep ? "--keep-hidden-colour" : "default");
    const std::string out = std::string(keep ? "keep-" : "zero-") + c.file;
    std::vector<std::string> extra = controls.Args();
    if (keep) extra.push_back("--keep-hidden-colour");
    const CliRun run = RunCli(RenderArgs(c.file, out, extra), dir.path());
    ASSERT_EQ(run.exit_status, 0) << run.err;
    EXPECT_EQ(run.err, "");

    // The model: the engine on what the module is handed, and the stored value wherever the
    // engine left the pixel as handed over.
    std::vector<unsigned char> handed = ToArgb(input);
    const size_t px = handed.size() / (24 * 8), ch = px / 4;
    for (size_t i = 0; i < handed.size() && !keep; i += px) {
      if (std::all_of(&handed[i], &handed[i + ch], [](unsigned char b) { return b == 0; }))
        std::fill(&handed[i + ch], &handed[i + px], 0);
    }
    std::vector<unsigned char> expected = Engine(c.depth, 24, 8, handed, kAcross, controls.Settings());
    const std::vector<unsigned char> stored = ToArgb(input);
    for (size_t i = 0; i < expected.size(); i += px) {
      if (std::memcmp(&expected[i], &handed[i], px) == 0) std::memcpy(&expected[i], &stored[i], px);
    }
    const RgbaPixels rendered = ReadPixels(dir / out, c.depth);
    EXPECT_TRUE(ToArgb(rendered) == expected) << "the file differs from the model";

    // Visible pixels: grey by default; with the hidden red kept, some turn red (the halo).
    int visible = 0, tinted = 0;
    const std::vector<unsigned char> argb = ToArgb(rendered);
    for (size_t i = 0; i < argb.size(); i += px) {
      if (std::all_of(&argb[i], &argb[i + ch], [](unsigned char b) { return b == 0; })) continue;
      if (i / px % 24 < 12) continue;  // the smeared half only
      ++visible;
      tinted += std::memcmp(&argb[i + ch], &argb[i + 2 * ch], ch) != 0;
    }
    EXPECT_GT(visible, 0) << "the smear reaches the transparent half";
    if (keep) {
      EXPECT_GT(tinted, 0) << "the hidden red shows: the fixture shows the fault";
    } else {
      EXPECT_EQ(tinted, 0) << "hidden colour smeared into visible pixels";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Depths, HiddenColour,
                         ::testing::Values(HiddenColourCase{"Png8", PixelDepth::kArgb8, "in.png"},
                                           HiddenColourCase{"Png16", PixelDepth::kArgb16, "in.png"},
                                           HiddenColourCase{"Tif8", PixelDepth::kArgb8, "in.tif"},
                                           HiddenColourCase{"Tif16", PixelDepth::kArgb16, "in.tif"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Where the effect changes nothing, the output file holds the input's values bit for bit, in
// the input's channel type and layout, whatever the format.
struct NothingLostCase {
  const char* name;
  const char* in;
  const char* out;
  PixelDepth depth;
  int channels;
  const char* file_type;  // as written by the test ("" for the depth's own)
  bool associated;
  std::vector<std::string> controls;
};
void PrintTo(const NothingLostCase& c, std::ostream* os) { *os << c.name; }
class NothingLost : public ::testing::TestWithParam<NothingLostCase> {};

TEST_P(NothingLost, AnUnchangedPictureComesBackAsStored) {
  const NothingLostCase& c = GetParam();
  ScratchDir dir;
  const RgbaPixels input = RandomPixels(c.depth, 24, 8, 17, c.channels);
  WritePixels(dir / c.in, input, c.file_type, c.associated);
  const CliRun run = RunCli(RenderArgs(c.in, c.out, c.controls), dir.path());
  ASSERT_EQ(run.exit_status, 0) << run.err;
  EXPECT_EQ(run.err, "") << "nothing is lost, so nothing to warn about";

  const FileFacts in = Facts(dir / c.in), out = Facts(dir / c.out);
  EXPECT_EQ(out.type, in.type);
  EXPECT_EQ(out.channels, in.channels);
  EXPECT_EQ(ReadPixels(dir / c.out, c.depth).bytes, ReadPixels(dir / c.in, c.depth).bytes);
}

const std::vector<std::string> kBlurZero = {"--blur-amount", "0"};
const NothingLostCase kNothingLostCases[] = {
    {"Png8WithHiddenColour", "in.png", "out.png", PixelDepth::kArgb8, 4, "", false, kBlurZero},
    {"Png16", "in.png", "out.png", PixelDepth::kArgb16, 4, "", false, kBlurZero},
    {"Tif8AssociatedAlpha", "in.tif", "out.tif", PixelDepth::kArgb8, 4, "", true, kBlurZero},
    {"Tif16AssociatedAlpha", "in.tif", "out.tif", PixelDepth::kArgb16, 4, "", true, kBlurZero},
    {"TifHalf", "in.tif", "out.tif", PixelDepth::kArgbFloat, 4, "half", false, kBlurZero},
    {"TifFloat", "in.tif", "out.tif", PixelDepth::kArgbFloat, 4, "", false, kBlurZero},
    {"ExrHalfWithGlow", "in.exr", "out.exr", PixelDepth::kArgbFloat, 4, "half", true, kBlurZero},
    {"ExrFloatWithGlow", "in.exr", "out.exr", PixelDepth::kArgbFloat, 4, "float", true, kBlurZero},
    {"Png8Rgb", "in.png", "out.png", PixelDepth::kArgb8, 3, "", false, kBlurZero},
    {"Tif16Grey", "in.tif", "out.tif", PixelDepth::kArgb16, 1, "", false, kBlurZero},
    {"Png8GreyAndAlpha", "in.png", "out.png", PixelDepth::kArgb8, 2, "", false, kBlurZero},
    {"Png8ToTif", "in.png", "out.tif", PixelDepth::kArgb8, 4, "", false, kBlurZero},
    {"StrengthZero", "in.png", "out.png", PixelDepth::kArgb8, 4, "", false, {"--start-blur", "0", "--end-blur", "0"}},
    {"LinearLight", "in.png", "out.png", PixelDepth::kArgb16, 4, "", false, {"--blur-amount", "0", "--linear"}},
};
INSTANTIATE_TEST_SUITE_P(Files, NothingLost, ::testing::ValuesIn(kNothingLostCases),
                         [](const auto& info) { return std::string(info.param.name); });

// An EXR with light at zero alpha (an additive glow) beside opaque pixels: the smear changes
// some glow pixels, which lose their light (said in one warning line with the count), and
// leaves the others as stored.
TEST(CliPixels, LightAtZeroAlphaThatTheRenderChangesIsCountedInAWarning) {
  ScratchDir dir;
  const RgbaPixels input = Picture(PixelDepth::kArgbFloat, 24, 8, 4, [](int x, int y, int c) {
    if (x < 8) return c == 3 ? 1.0 : 0.25;
    return c == 3 ? 0.0 : 0.5 + 0.01 * y;  // premultiplied light at alpha 0
  });
  WritePixels(dir / "glow.exr", input, "half", true);
  const CliRun run = RunCli(RenderArgs("glow.exr", "out.exr", {"--blur-amount", "2"}), dir.path());
  ASSERT_EQ(run.exit_status, 0) << run.err;

  const RgbaPixels in = ReadPixels(dir / "glow.exr", PixelDepth::kArgbFloat);
  const RgbaPixels out = ReadPixels(dir / "out.exr", PixelDepth::kArgbFloat);
  int changed = 0, kept = 0;
  for (int i = 8; i < 24 * 8; ++i) {
    if (i % 24 < 8) continue;
    const bool same = std::memcmp(in.data<float>() + 4 * i, out.data<float>() + 4 * i, 16) == 0;
    same ? ++kept : ++changed;
  }
  ASSERT_GT(changed, 0);
  ASSERT_GT(kept, 0) << "glow beyond the smear's reach stays as stored";
  EXPECT_EQ(run.err, "smeartrace: warning: glow.exr: the render loses the light of " + std::to_string(changed) +
                         " pixels stored at zero alpha (the effect carries colour only under alpha)\n");
}

// -d picks the channel type written, converted as OpenImageIO converts (as oiiotool's -d does).
TEST(CliPixels, OutputDepthConvertsAsStored) {
  ScratchDir dir;
  const RgbaPixels eight = RandomPixels(PixelDepth::kArgb8, 24, 8, 5);
  const RgbaPixels sixteen = RandomPixels(PixelDepth::kArgb16, 24, 8, 6);
  WritePixels(dir / "in8.png", eight);
  WritePixels(dir / "in16.png", sixteen);
  const struct {
    const char* in;
    const char* out;
    const char* depth;
    std::function<double(size_t i)> expected;  // the value written, as read back in float
    double tolerance;
  } cases[] = {
      {"in8.png", "a.png", "uint16", [&](size_t i) { return eight.bytes[i] * 257 / 65535.0; }, 0},
      {"in8.png", "b.tif", "float", [&](size_t i) { return eight.bytes[i] / 255.0; }, 1e-7},
      {"in8.png", "c.tif", "half", [&](size_t i) { return eight.bytes[i] / 255.0; }, 5e-4},
      {"in16.png", "d.png", "uint8",
       [&](size_t i) { return std::lround(sixteen.data<uint16_t>()[i] * 255.0 / 65535.0) / 255.0; }, 0},
      {"in16.png", "e.tif", "uint16", [&](size_t i) { return sixteen.data<uint16_t>()[i] / 65535.0; }, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.out);
    const CliRun run = RunCli(RenderArgs(c.in, c.out, {"-d", c.depth, "--blur-amount", "0"}), dir.path());
    ASSERT_EQ(run.exit_status, 0) << run.err;
    EXPECT_EQ(Facts(dir / c.out).type, c.depth);
    const RgbaPixels out = ReadPixels(dir / c.out, PixelDepth::kArgbFloat);
    for (size_t i = 0; i < static_cast<size_t>(24 * 8 * 4); ++i) {
      ASSERT_NEAR(out.data<float>()[i], c.expected(i), c.tolerance + 1e-7) << "value " << i;
    }
  }
}

// The input's channels are kept where the render leaves alpha as it was; other layouts become
// RGBA. Values are the engine's, whatever the layout.
TEST(CliPixels, ChannelLayoutsAreKept) {
  ScratchDir dir;
  const struct {
    const char* in;
    PixelDepth depth;
    int channels;
    const char* file_type;
    std::vector<std::string> written;
  } cases[] = {
      {"grey.tif", PixelDepth::kArgb16, 1, "", {"Y"}},
      {"grey-alpha.png", PixelDepth::kArgb8, 2, "", {"Y", "A"}},
      {"rgb.png", PixelDepth::kArgb8, 3, "", {"R", "G", "B"}},
      {"rgba.tif", PixelDepth::kArgb16, 4, "", {"R", "G", "B", "A"}},
      {"rgb.exr", PixelDepth::kArgbFloat, 3, "half", {"R", "G", "B"}},
  };
  TestControls controls;
  controls.blur_amount = 3;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    // Smooth content: the smear changes it without hitting transparent pixels' hidden colour.
    const RgbaPixels input = Picture(c.depth, 24, 8, c.channels, [&](int x, int y, int ch) {
      const bool alpha = (c.channels == 2 && ch == 1) || (c.channels == 4 && ch == 3);
      return alpha ? 0.5 + 0.02 * x : 0.1 + 0.03 * x + 0.05 * y + 0.1 * ch;
    });
    WritePixels(dir / c.in, input, c.file_type, std::string(c.in).ends_with(".exr"));
    const std::string out = std::string("out-") + c.in;
    std::vector<std::string> extra = controls.Args();
    extra.push_back("--keep-hidden-colour");
    const CliRun run = RunCli(RenderArgs(c.in, out, extra), dir.path());
    ASSERT_EQ(run.exit_status, 0) << run.err;
    EXPECT_EQ(Facts(dir / out).channels, c.written);
    if (std::string(c.in).ends_with(".exr")) continue;  // EXR colour goes through premultiplication

    const RgbaPixels rendered = ReadPixels(dir / out, c.depth);
    const std::vector<unsigned char> expected =
        Engine(c.depth, 24, 8, AsArgb(ReadPixels(dir / c.in, c.depth)), kAcross, controls.Settings());
    EXPECT_TRUE(AsArgb(rendered) == expected) << "values differ from the engine's";
    EXPECT_NE(expected, AsArgb(input)) << "the render changed nothing: the comparison shows nothing";
  }
}

TEST(CliPixels, MetadataIsKeptAndSoftwareNamesThisProgram) {
  ScratchDir dir;
  const RgbaPixels input = RandomPixels(PixelDepth::kArgb8, 24, 8, 3);
  {
    auto out = OIIO::ImageOutput::create("in.tif");
    OIIO::ImageSpec spec(24, 8, 4, OIIO::TypeDesc::UINT8);
    spec.attribute("oiio:UnassociatedAlpha", 1);
    spec.attribute("Artist", "A. Painter");
    spec.attribute("ImageDescription", "plate 12");
    spec.attribute("Software", "an older program");
    spec.attribute("compression", "lzw");
    ASSERT_TRUE(out->open(dir / "in.tif", spec) && out->write_image(OIIO::TypeDesc::UINT8, input.bytes.data()) &&
                out->close());
  }
  for (const char* name : {"out.tif", "out.png", "out.exr"}) {
    SCOPED_TRACE(name);
    const CliRun run = RunCli(RenderArgs("in.tif", name, {"--blur-amount", "2"}), dir.path());
    ASSERT_EQ(run.exit_status, 0) << run.err;
    const OIIO::ImageSpec spec = Facts(dir / name).spec;
    EXPECT_EQ(spec.get_string_attribute("Artist"), "A. Painter");
    EXPECT_EQ(spec.get_string_attribute("ImageDescription"), "plate 12");
    EXPECT_EQ(spec.get_string_attribute("Software"), "smeartrace " SMEARTRACE_VERSION);
    if (std::string(name) == "out.tif") {
      EXPECT_EQ(spec.get_string_attribute("compression"), "lzw");
    } else if (std::string(name) == "out.exr") {
      EXPECT_NE(spec.get_string_attribute("compression"), "lzw");
    }
  }
}

// sRGB decoding, as an independent model for the renders in linear light.
double DecodeSrgb(double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); }
double EncodeSrgb(double v) { return v <= 0.0031308 ? v * 12.92 : 1.055 * std::pow(v, 1 / 2.4) - 0.055; }

// Mid grey beside white: every pixel of a render is the same mix m of the two. Blurred as
// stored, the value is m + (1 - m) g for the encoded grey g; blurred in linear light it is
// m + (1 - m) decode(g), encoded again for an integer file and left linear in a float one.
TEST(CliPixels, LinearLightBlursDecodedValuesAndEncodesIntegerOutput) {
  ScratchDir dir;
  constexpr double kGrey = 0.5;
  const RgbaPixels input =
      Picture(PixelDepth::kArgb16, 24, 8, 3, [&](int x, int, int) { return x < 12 ? kGrey : 1.0; });
  WritePixels(dir / "in.png", input);
  const std::vector<std::string> controls = {"--blur-amount", "3", "--smoothness", "0", "--taper", "0"};
  auto render = [&](const std::string& out, std::vector<std::string> extra) {
    extra.insert(extra.end(), controls.begin(), controls.end());
    const CliRun run = RunCli(RenderArgs("in.png", out, extra), dir.path());
    EXPECT_EQ(run.exit_status, 0) << run.err;
    return ReadPixels(dir / out, PixelDepth::kArgbFloat);
  };
  const RgbaPixels stored_blur = render("encoded.tif", {"-d", "float"});
  const RgbaPixels linear_float = render("linear.tif", {"--linear", "-d", "float"});
  const RgbaPixels linear_16 = render("linear.png", {"--linear"});
  EXPECT_EQ(Facts(dir / "linear.png").type, "uint16");
  const double grey = std::lround(kGrey * 65535) / 65535.0;

  int mixed = 0;
  for (size_t i = 0; i < static_cast<size_t>(24 * 8 * 3); ++i) {
    const double m = (stored_blur.data<float>()[i] - grey) / (1 - grey);
    const double light = m + (1 - m) * DecodeSrgb(grey);
    ASSERT_NEAR(linear_float.data<float>()[i], light, 2e-4) << "value " << i;
    ASSERT_NEAR(linear_16.data<float>()[i], EncodeSrgb(light), 3e-4) << "value " << i;
    mixed += m > 0.05 && m < 0.95;
  }
  EXPECT_GT(mixed, 0) << "some pixels mix the two halves: the comparison shows something";
}

// A flat picture blurred in linear light comes back as it was: decoding and encoding again
// loses nothing.
TEST(CliPixels, LinearLightRoundTripOfAFlatPicture) {
  ScratchDir dir;
  for (const PixelDepth depth : {PixelDepth::kArgb8, PixelDepth::kArgb16}) {
    const RgbaPixels input = Picture(depth, 24, 8, 4, [](int, int, int c) { return 0.2 + 0.2 * c; });
    WritePixels(dir / "flat.png", input);
    const CliRun run = RunCli(RenderArgs("flat.png", "out.png", {"--linear", "--blur-amount", "4"}), dir.path());
    ASSERT_EQ(run.exit_status, 0) << run.err;
    EXPECT_EQ(ReadPixels(dir / "out.png", depth).bytes, input.bytes) << Max(depth);
  }
}

// EXR files say which colour space they hold: linear light, always (an sRGB-encoded render is
// decoded on the way out; see cli_plates_test.cpp for the values).
TEST(CliPixels, ExrOutputIsTaggedWithItsColourSpace) {
  ScratchDir dir;
  WritePixels(dir / "in.png", RandomPixels(PixelDepth::kArgb8, 24, 8, 2));
  WritePixels(dir / "in.exr", RandomPixels(PixelDepth::kArgbFloat, 24, 8, 2), "half", true);
  const struct {
    const char* in;
    std::vector<std::string> options;
    const char* tag;
  } cases[] = {
      {"in.png", {}, "lin_rec709_scene"},
      {"in.png", {"--linear"}, "lin_rec709_scene"},
      {"in.exr", {}, "lin_rec709_scene"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.in) + (c.options.empty() ? "" : " --linear"));
    ASSERT_EQ(RunCli(RenderArgs(c.in, "out.exr", c.options), dir.path()).exit_status, 0);
    EXPECT_EQ(Facts(dir / "out.exr").spec.get_string_attribute("colorInteropID"), c.tag);
  }
}

}  // namespace
}  // namespace smeartrace::cli
