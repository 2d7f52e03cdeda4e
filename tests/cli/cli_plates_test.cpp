// Production plates end to end through the built program: cropped and overscanned files against
// their full-frame twins, channels the effect does not use, the colour space EXR readers report,
// "####" sequences with a field picture per frame, output folders, and the terminal left clean.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <OpenImageIO/half.h>
#include <OpenImageIO/imageio.h>

#include "cli_test_support.h"

namespace smeartrace::cli {
namespace {

using namespace testing;
namespace fs = std::filesystem;

// A file with its windows: `pixels` is the data window, at (x, y) of a frame whose display
// window is full_width x full_height at (full_x, full_y). EXR colour is stored premultiplied.
struct Windows {
  int x, y, full_x, full_y, full_width, full_height;
};

void WriteWindowed(const std::string& file, const RgbaPixels& pixels, OIIO::TypeDesc type, const Windows& w) {
  auto out = OIIO::ImageOutput::create(file);
  ASSERT_TRUE(out) << file;
  OIIO::ImageSpec spec(pixels.width, pixels.height, pixels.channels, type);
  spec.x = w.x, spec.y = w.y;
  spec.full_x = w.full_x, spec.full_y = w.full_y, spec.full_width = w.full_width, spec.full_height = w.full_height;
  if (!file.ends_with(".exr")) spec.attribute("oiio:UnassociatedAlpha", 1);
  const OIIO::TypeDesc given = pixels.depth == PixelDepth::kArgb8    ? OIIO::TypeDesc::UINT8
                               : pixels.depth == PixelDepth::kArgb16 ? OIIO::TypeDesc::UINT16
                                                                     : OIIO::TypeDesc::FLOAT;
  ASSERT_TRUE(out->open(file, spec) && out->write_image(given, pixels.bytes.data()) && out->close()) << out->geterror();
}

OIIO::ImageSpec SpecOf(const std::string& file) {
  auto in = OIIO::ImageInput::open(file);
  return in ? in->spec() : OIIO::ImageSpec();
}

// Every channel of a file as stored, each in its own type, by name.
std::vector<std::pair<std::string, std::vector<unsigned char>>> ChannelBytes(const std::string& file) {
  auto in = OIIO::ImageInput::open(file);
  std::vector<std::pair<std::string, std::vector<unsigned char>>> channels;
  if (!in) return channels;
  const OIIO::ImageSpec& spec = in->spec();
  for (int c = 0; c < spec.nchannels; ++c) {
    const OIIO::TypeDesc type = spec.channelformat(c);
    std::vector<unsigned char> bytes(static_cast<size_t>(spec.width) * spec.height * type.size());
    EXPECT_TRUE(in->read_image(0, 0, c, c + 1, type, bytes.data()));
    channels.emplace_back(spec.channelnames[static_cast<size_t>(c)], std::move(bytes));
  }
  return channels;
}

std::string PathData(double dx, double dy) {
  // Whole-pixel shifts of whole-pixel points: the twin's path is the same numbers exactly.
  char text[160];
  std::snprintf(text, sizeof text, "M %g %g C %g %g %g %g %g %g", 5 + dx, 70 + dy, 30 + dx, 0 + dy, 60 + dx, 90 + dy,
                95 + dx, 10 + dy);
  return text;
}

// Windows: the path is drawn in the display window's pixels, as a compositor draws it. The twin
// is the full frame as a plain file (the stored pixels in place, transparent black where nothing
// was stored, the path in its own pixels); the windowed file's render must be the twin's render
// over the data window, bit for bit.
struct WindowCase {
  const char* name;
  const char* extension;
  PixelDepth depth;
  const char* type;
  int width, height;  // the data window's size
  Windows windows;
};
void PrintTo(const WindowCase& c, std::ostream* os) { *os << c.name; }

const WindowCase kWindowCases[] = {
    // A 1000 x 600 crop at +400+200 of a frame, at a tenth of the size.
    {"ExrCrop", ".exr", PixelDepth::kArgbFloat, "half", 40, 30, {10, 5, 0, 0, 100, 80}},
    {"ExrCropOfAFrameNotAtTheOrigin", ".exr", PixelDepth::kArgbFloat, "float", 40, 30, {10, 5, -6, -4, 100, 80}},
    {"ExrOverscan", ".exr", PixelDepth::kArgbFloat, "half", 124, 92, {-12, -6, 0, 0, 100, 80}},
    {"ExrPartlyOutsideTheFrame", ".exr", PixelDepth::kArgbFloat, "half", 50, 30, {70, 60, 0, 0, 100, 80}},
    {"TiffCrop", ".tif", PixelDepth::kArgb16, "uint16", 40, 30, {10, 5, 0, 0, 100, 80}},
};

class FileWindows : public ::testing::TestWithParam<WindowCase> {};

TEST_P(FileWindows, RenderLikeTheSameRegionOfTheFullFrame) {
  const WindowCase& c = GetParam();
  const Windows& w = c.windows;
  ScratchDir dir;
  const RgbaPixels data = RandomPixels(c.depth, c.width, c.height, 17);
  const std::string in = std::string("plate") + c.extension, out = std::string("out") + c.extension;
  WriteWindowed(dir / in, data, OIIO::TypeDesc(c.type), w);

  // The twin: the smallest rectangle holding both windows.
  const int left = std::min(w.x, w.full_x), top = std::min(w.y, w.full_y);
  const int right = std::max(w.x + c.width, w.full_x + w.full_width);
  const int bottom = std::max(w.y + c.height, w.full_y + w.full_height);
  RgbaPixels twin = data;
  twin.width = right - left, twin.height = bottom - top;
  const size_t pixel = data.bytes.size() / (static_cast<size_t>(c.width) * c.height);
  twin.bytes.assign(static_cast<size_t>(twin.width) * twin.height * pixel, 0);
  for (int y = 0; y < c.height; ++y) {
    std::memcpy(twin.bytes.data() + ((static_cast<size_t>(y + w.y - top) * twin.width) + (w.x - left)) * pixel,
                data.bytes.data() + static_cast<size_t>(y) * c.width * pixel, static_cast<size_t>(c.width) * pixel);
  }
  const std::string twin_in = std::string("twin") + c.extension, twin_out = std::string("twin-out") + c.extension;
  WriteWindowed(dir / twin_in, twin, OIIO::TypeDesc(c.type), {0, 0, 0, 0, twin.width, twin.height});

  const std::vector<std::string> controls = {"--blur-amount", "4", "--samples", "24"};
  auto render = [&](const std::string& from, const std::string& to, const std::string& path) {
    std::vector<std::string> args = {"render", from, "-o", to, "--path", path};
    args.insert(args.end(), controls.begin(), controls.end());
    const CliRun run = RunCli(args, dir.path());
    EXPECT_EQ(run.exit_status, 0) << run.err;
  };
  render(in, out, PathData(0, 0));
  render(twin_in, twin_out, PathData(w.full_x - left, w.full_y - top));

  // Windows written as they came in.
  const OIIO::ImageSpec spec = SpecOf(dir / out);
  EXPECT_EQ(std::vector<int>({spec.x, spec.y, spec.width, spec.height}),
            std::vector<int>({w.x, w.y, c.width, c.height}));
  EXPECT_EQ(std::vector<int>({spec.full_x, spec.full_y, spec.full_width, spec.full_height}),
            std::vector<int>({w.full_x, w.full_y, w.full_width, w.full_height}));

  const RgbaPixels rendered = ReadPixels(dir / out, c.depth);
  const RgbaPixels full = ReadPixels(dir / twin_out, c.depth);
  ASSERT_EQ(rendered.bytes.size(), data.bytes.size());
  size_t differ = 0;
  for (int y = 0; y < c.height; ++y) {
    const size_t row = static_cast<size_t>(c.width) * pixel;
    const size_t twin_at = (static_cast<size_t>(y + w.y - top) * full.width + (w.x - left)) * pixel;
    differ += std::memcmp(rendered.bytes.data() + y * row, full.bytes.data() + twin_at, row) != 0;
  }
  EXPECT_EQ(differ, 0u) << "rows of the data window unlike the full frame's render";
  EXPECT_NE(rendered.bytes, ReadPixels(dir / in, c.depth).bytes)
      << "the render changed nothing: the comparison shows nothing";
}

INSTANTIATE_TEST_SUITE_P(Plates, FileWindows, ::testing::ValuesIn(kWindowCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Depth and an AOV layer beside half RGBA: every channel the effect does not use comes out of an
// EXR unchanged, byte for byte and in its own type; a PNG cannot hold them and a warning names
// each one.
TEST(Plates, ChannelsTheEffectDoesNotUseAreKept) {
  ScratchDir dir;
  constexpr int kWidth = 24, kHeight = 8;
  {
    OIIO::ImageSpec spec(kWidth, kHeight, 7, OIIO::TypeDesc::HALF);
    spec.channelnames = {"R", "G", "B", "A", "Z", "diffuse.R", "diffuse.G"};
    spec.channelformats = {OIIO::TypeDesc::HALF, OIIO::TypeDesc::HALF, OIIO::TypeDesc::HALF, OIIO::TypeDesc::HALF,
                           OIIO::TypeDesc::FLOAT, OIIO::TypeDesc::HALF, OIIO::TypeDesc::HALF};
    spec.alpha_channel = 3;
    spec.z_channel = 4;
    std::vector<unsigned char> native(spec.image_bytes(true));
    const RgbaPixels colour = RandomPixels(PixelDepth::kArgbFloat, kWidth, kHeight, 4);
    const RgbaPixels aov = RandomPixels(PixelDepth::kArgbFloat, kWidth, kHeight, 5);
    unsigned char* p = native.data();
    for (int i = 0; i < kWidth * kHeight; ++i) {
      for (int ch = 0; ch < 4; ++ch, p += 2) {
        const half h(colour.data<float>()[i * 4 + ch]);
        std::memcpy(p, &h, 2);
      }
      const float z = 10.0f + 0.37f * static_cast<float>(i);
      std::memcpy(p, &z, 4), p += 4;
      for (int ch = 0; ch < 2; ++ch, p += 2) {
        const half h(aov.data<float>()[i * 4 + ch] * 3.0f);
        std::memcpy(p, &h, 2);
      }
    }
    auto out = OIIO::ImageOutput::create("layers.exr");
    ASSERT_TRUE(out->open(dir / "layers.exr", spec) && out->write_image(OIIO::TypeDesc::UNKNOWN, native.data()) &&
                out->close());
  }
  const auto before = ChannelBytes(dir / "layers.exr");
  ASSERT_EQ(before.size(), 7u);

  const CliRun run = RunCli({"render", "layers.exr", "-o", "out.exr", "--path", "M 1 4 L 22 4", "--blur-amount", "3"},
                            dir.path());
  ASSERT_EQ(run.exit_status, 0) << run.err;
  EXPECT_EQ(run.err.find("cannot hold"), std::string::npos) << run.err;
  const auto after = ChannelBytes(dir / "out.exr");
  ASSERT_EQ(after.size(), before.size());
  const OIIO::ImageSpec spec = SpecOf(dir / "out.exr");
  size_t extra = 0;
  for (size_t c = 0; c < before.size(); ++c) {
    SCOPED_TRACE(before[c].first);
    EXPECT_EQ(after[c].first, before[c].first);
    EXPECT_EQ(spec.channelformat(static_cast<int>(c)), SpecOf(dir / "layers.exr").channelformat(static_cast<int>(c)));
    const bool used = before[c].first.size() == 1 && std::string("RGBA").find(before[c].first) != std::string::npos;
    if (!used) {
      EXPECT_EQ(after[c].second, before[c].second) << "changed";
      ++extra;
    }
  }
  EXPECT_EQ(extra, 3u);
  EXPECT_NE(after[0].second, before[0].second) << "the render changed nothing: the comparison shows nothing";

  const CliRun png = RunCli({"render", "layers.exr", "-o", "out.png", "--path", "M 1 4 L 22 4"}, dir.path());
  ASSERT_EQ(png.exit_status, 0) << png.err;
  EXPECT_NE(png.err.find("smeartrace: warning: out.png cannot hold the channels " + before[4].first + ", " +
                         before[5].first + ", " + before[6].first +
                         " of layers.exr: left out (an EXR output keeps them)\n"),
            std::string::npos)
      << png.err;
  EXPECT_EQ(SpecOf(dir / "out.png").nchannels, 4);
}

// What a command prints, standard output and error together; empty when it cannot be run.
std::string Output(const std::string& command) {
  std::string text;
  if (FILE* pipe = ::popen((command + " 2>&1").c_str(), "r")) {
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, n);
    ::pclose(pipe);
  }
  return text;
}
bool Installed(const std::string& tool) { return Output("command -v " + tool) != ""; }

double DecodeSrgb(double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); }

// The colour space a written file holds, as readers report it: OpenImageIO through the library
// (oiio:ColorSpace, which its EXR reader always reports as linear), oiiotool --info -v and
// OpenEXR's exrheader; the values must be what that space means (Blur Amount 0 gives the input
// back, so the expected values come from the input and the sRGB curve alone).
struct ColourCase {
  const char* name;
  const char* in;
  std::vector<std::string> options;
  const char* out;
  const char* reported;  // oiio:ColorSpace read back ("" for none)
  bool decoded;          // the file holds the input's values decoded into linear light
  const char* warning;   // a part of the one warning line, or "" for none
};
void PrintTo(const ColourCase& c, std::ostream* os) { *os << c.name; }

const ColourCase kColourCases[] = {
    {"EightBitToExr", "in8.png", {}, "out.exr", "Linear", true, "in8.png holds sRGB-encoded values, smeared as stored; "
                                                                 "out.exr gets them decoded into linear light"},
    {"SixteenBitToExrInLinearLight", "in16.png", {"--linear"}, "out.exr", "Linear", true, ""},
    {"HalfExrToExr", "half.exr", {}, "out.exr", "Linear", false, ""},
    {"EightBitToFloatTiff", "in8.png", {"-d", "float"}, "out.tif", "sRGB", false,
     "out.tif gets sRGB-encoded values of in8.png in float channels"},
    {"EightBitToFloatTiffInLinearLight", "in8.png", {"--linear", "-d", "float"}, "out.tif", "", true, ""},
};

class ColourTags : public ::testing::TestWithParam<ColourCase> {};

TEST_P(ColourTags, ReadersReportTheSpaceThePixelsAreIn) {
  const ColourCase& c = GetParam();
  ScratchDir dir;
  const RgbaPixels in8 = RandomPixels(PixelDepth::kArgb8, 12, 6, 3, 3);
  WritePixels(dir / "in8.png", in8);
  WritePixels(dir / "in16.png", RandomPixels(PixelDepth::kArgb16, 12, 6, 3, 3));
  WritePixels(dir / "half.exr", RandomPixels(PixelDepth::kArgbFloat, 12, 6, 3, 3), "half", true);
  std::vector<std::string> args = {"render", c.in, "-o", c.out, "--path", "M 0 0 L 11 5", "--blur-amount", "0", "-q"};
  args.insert(args.end(), c.options.begin(), c.options.end());
  const CliRun run = RunCli(args, dir.path());
  ASSERT_EQ(run.exit_status, 0) << run.err;
  if (std::string(c.warning).empty()) {
    EXPECT_EQ(run.err, "");
  } else {
    EXPECT_NE(run.err.find(c.warning), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("--linear"), std::string::npos) << "the warning suggests --linear: " << run.err;
  }

  const OIIO::ImageSpec spec = SpecOf(dir / c.out);
  EXPECT_EQ(spec.get_string_attribute("oiio:ColorSpace"), c.reported);
  const bool linear = std::string(c.reported) != "sRGB";
  if (std::string(c.out).ends_with(".exr")) {
    EXPECT_EQ(spec.get_string_attribute("colorInteropID"), linear ? "lin_rec709_scene" : "srgb_rec709_scene");
    if (Installed("oiiotool")) {
      EXPECT_NE(Output("oiiotool --info -v '" + dir / c.out + "'").find("oiio:ColorSpace: \"Linear\""),
                std::string::npos);
    }
    if (Installed("exrheader")) {
      const std::string header = Output("exrheader '" + dir / c.out + "'");
      EXPECT_NE(header.find("colorInteropID (type string): \"lin_rec709_scene\""), std::string::npos) << header;
      EXPECT_NE(header.find("chromaticities (type chromaticities):"), std::string::npos) << header;
      EXPECT_NE(header.find("red   (0.64 0.33)"), std::string::npos) << header;
    }
  }

  // The values: the input's, decoded into linear light or not.
  if (std::string(c.in) == "in8.png") {
    const RgbaPixels out = ReadPixels(dir / c.out, PixelDepth::kArgbFloat);
    for (int i = 0; i < 12 * 6; ++i) {
      for (int ch = 0; ch < 3; ++ch) {
        const double stored = in8.data<uint8_t>()[i * 3 + ch] / 255.0;
        const double expected = c.decoded ? DecodeSrgb(stored) : stored;
        // An EXR from integers is half: within half a unit of its 11 significant bits.
        const double tolerance = std::string(c.out).ends_with(".exr") ? std::max(2e-5, expected * 0x1p-11) : 2e-5;
        ASSERT_NEAR(out.data<float>()[i * out.channels + ch], expected, tolerance) << "pixel " << i;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Plates, ColourTags, ::testing::ValuesIn(kColourCases),
                         [](const auto& info) { return std::string(info.param.name); });

// "ball.####.png" is four digits, as compositors write it; the field picture takes a pattern
// too (one a frame, each the field of that frame's path, the same as a still render of that
// path draws); folders that do not exist yet are made.
TEST(Plates, FourHashSequencesWithAFieldPicturePerFrameIntoNewFolders) {
  ScratchDir dir;
  const char* paths[] = {"M 0 2 L 15 9", "M 15 0 L 0 11"};
  for (int f = 1; f <= 2; ++f) {
    WritePixels(dir / ("ball.000" + std::to_string(f) + ".png"), RandomPixels(PixelDepth::kArgb8, 16, 12, 20 + f));
    std::ofstream(dir / ("mask.000" + std::to_string(f) + ".svg"))
        << "<svg xmlns='http://www.w3.org/2000/svg'><path d='" << paths[f - 1] << "'/></svg>";
  }
  const CliRun run = RunCli({"render", "ball.####.png", "-o", "renders/v1/ball.####.png", "--path", "mask.####.svg",
                             "--field-preview", "fields/field.%04d.png", "--smoothness", "0"},
                            dir.path());
  ASSERT_EQ(run.exit_status, 0) << run.err;
  for (const char* file : {"renders/v1/ball.0001.png", "renders/v1/ball.0002.png", "fields/field.0001.png",
                           "fields/field.0002.png"}) {
    EXPECT_TRUE(fs::exists(dir.path() / file)) << file;
  }
  EXPECT_FALSE(fs::exists(dir.path() / "fields/field.%04d.png"));
  for (int f = 1; f <= 2; ++f) {
    SCOPED_TRACE(f);
    const CliRun still = RunCli({"render", "ball.000" + std::to_string(f) + ".png", "-o", "new/still.png", "--path",
                                 paths[f - 1], "--field-preview", "new/field.png", "--smoothness", "0"},
                                dir.path());
    ASSERT_EQ(still.exit_status, 0) << still.err;
    EXPECT_EQ(ReadPixels(dir / ("fields/field.000" + std::to_string(f) + ".png"), PixelDepth::kArgb8).bytes,
              ReadPixels(dir / "new/field.png", PixelDepth::kArgb8).bytes);
    EXPECT_EQ(ReadPixels(dir / ("renders/v1/ball.000" + std::to_string(f) + ".png"), PixelDepth::kArgb8).bytes,
              ReadPixels(dir / "new/still.png", PixelDepth::kArgb8).bytes);
  }
  EXPECT_NE(ReadPixels(dir / "fields/field.0001.png", PixelDepth::kArgb8).bytes,
            ReadPixels(dir / "fields/field.0002.png", PixelDepth::kArgb8).bytes);

  // A preview pattern names every frame's picture, so none of them may be a source either.
  const CliRun over = RunCli({"render", "ball.####.png", "-o", "o.####.png", "--path", "M 0 0 L 9 9",
                              "--field-preview", "ball.####.png"},
                             dir.path());
  EXPECT_EQ(over.exit_status, 2);
  EXPECT_NE(over.err.find("--field-preview ball.0001.png is the input ball.0001.png"), std::string::npos) << over.err;
}

// At a terminal the bar goes once the work is done: the last summary line is the last thing
// on the screen, with no bar at 100% redrawn under it.
TEST(Plates, TheProgressBarIsClearedBeforeTheLastSummary) {
  ScratchDir dir;
  for (int f = 1; f <= 3; ++f) {
    WritePixels(dir / ("f" + std::to_string(f) + ".png"), RandomPixels(PixelDepth::kArgb8, 16, 12, f));
  }
  const std::vector<std::vector<std::string>> runs = {
      {"render", "f1.png", "-o", "out.png", "--path", "M 0 0 L 15 11"},
      {"render", "f1.png", "-o", "out.png", "--path", "M 0 0 L 15 11", "--field-preview", "field.png"},
      {"render", "f%d.png", "--frames", "1-3", "-o", "g%d.png", "--path", "M 0 0 L 15 11", "-j", "2"},
  };
  for (const auto& args : runs) {
    SCOPED_TRACE(args[1] + " " + args.back());
    const CliRun run = RunCliInTerminal(args, dir.path());
    ASSERT_EQ(run.exit_status, 0) << run.out;
    const size_t last_summary = run.out.rfind(" s; ");
    ASSERT_NE(last_summary, std::string::npos) << run.out;
    const std::string after = run.out.substr(last_summary);
    EXPECT_EQ(after.find('['), std::string::npos) << "a bar after the last summary: " << after;
    EXPECT_EQ(after.find('%'), std::string::npos) << after;
    EXPECT_TRUE(run.out.ends_with("\r\n")) << run.out;
  }
}

}  // namespace
}  // namespace smeartrace::cli
