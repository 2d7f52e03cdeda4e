// Files of several parts or pages through the built program: the part holding colour is
// rendered, every other one comes back as it was (name, channels, types, windows, bytes), in an
// output of the input's format; other formats get a warning naming what they leave out. The
// fixtures are written by OpenImageIO here, part by part; the rendered part is checked against
// the same part rendered from a file of its own.
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <OpenImageIO/deepdata.h>
#include <OpenImageIO/half.h>
#include <OpenImageIO/imageio.h>

#include "cli_test_support.h"

namespace smeartrace::cli {
namespace {

using namespace testing;
namespace fs = std::filesystem;

constexpr int kWidth = 20, kHeight = 10;
constexpr const char* kPath = "M 1 5 C 6 0 12 9 18 3";

// One part as a file holds it: its header and its pixels in the header's native layout.
struct Part {
  OIIO::ImageSpec spec;
  std::vector<unsigned char> pixels;
};

// A part of channels `names`, each of `types` (one type for all when there is one), filled with
// values that differ per channel and pixel (random colour in [0, 1.5], alpha in [0, 1]).
Part MakePart(const std::string& name, const std::vector<std::string>& names, const std::vector<OIIO::TypeDesc>& types,
              unsigned seed) {
  Part part;
  const int channels = static_cast<int>(names.size());
  part.spec = OIIO::ImageSpec(kWidth, kHeight, channels, types[0]);
  part.spec.channelnames = names;
  if (types.size() > 1) part.spec.channelformats = types;
  part.spec.alpha_channel = -1;
  for (int c = 0; c < channels; ++c) {
    if (names[static_cast<size_t>(c)] == "A" || names[static_cast<size_t>(c)].ends_with(".A")) part.spec.alpha_channel = c;
  }
  if (!name.empty()) part.spec.attribute("name", name);
  part.pixels.resize(part.spec.image_bytes(true));
  const RgbaPixels values = RandomPixels(PixelDepth::kArgbFloat, kWidth, kHeight, seed, 4);
  unsigned char* p = part.pixels.data();
  for (int i = 0; i < kWidth * kHeight; ++i) {
    for (int c = 0; c < channels; ++c) {
      float v = values.data<float>()[i * 4 + c % 4];
      if (c != part.spec.alpha_channel) v = std::abs(v) + 0.01f * static_cast<float>(c);
      const OIIO::TypeDesc type = part.spec.channelformat(c);
      OIIO::convert_pixel_values(OIIO::TypeDesc::FLOAT, &v, type, p, 1);
      p += type.size();
    }
  }
  return part;
}

void WriteParts(const std::string& file, std::vector<Part> parts) {
  auto out = OIIO::ImageOutput::create(file);
  ASSERT_TRUE(out) << file;
  std::vector<OIIO::ImageSpec> specs;
  for (Part& part : parts) {
    if (!file.ends_with(".exr")) part.spec.attribute("oiio:UnassociatedAlpha", 1);
    specs.push_back(part.spec);
  }
  for (size_t i = 0; i < parts.size(); ++i) {
    const bool opened = i == 0 ? out->open(file, static_cast<int>(specs.size()), specs.data())
                               : out->open(file, specs[i], OIIO::ImageOutput::AppendSubimage);
    ASSERT_TRUE(opened && out->write_image(OIIO::TypeDesc::UNKNOWN, parts[i].pixels.data())) << out->geterror();
  }
  ASSERT_TRUE(out->close()) << out->geterror();
}

// Every part of a file as read back: name, channels and types, windows, native bytes.
std::vector<Part> ReadParts(const std::string& file) {
  std::vector<Part> parts;
  OIIO::ImageSpec config;
  config.attribute("oiio:UnassociatedAlpha", 1);
  auto in = OIIO::ImageInput::open(file, &config);
  if (!in) return parts;
  for (int i = 0; in->seek_subimage(i, 0); ++i) {
    Part part{in->spec(), {}};
    part.pixels.resize(part.spec.image_bytes(true));
    EXPECT_TRUE(in->read_image(i, 0, 0, part.spec.nchannels, OIIO::TypeDesc::UNKNOWN, part.pixels.data()));
    parts.push_back(std::move(part));
  }
  return parts;
}

void ExpectSamePart(const Part& out, const Part& in, bool same_pixels) {
  EXPECT_EQ(out.spec.get_string_attribute("name"), in.spec.get_string_attribute("name"));
  EXPECT_EQ(out.spec.channelnames, in.spec.channelnames);
  for (int c = 0; c < in.spec.nchannels; ++c) EXPECT_EQ(out.spec.channelformat(c), in.spec.channelformat(c)) << c;
  EXPECT_EQ(out.spec.roi(), in.spec.roi());
  EXPECT_EQ(out.spec.roi_full(), in.spec.roi_full());
  if (same_pixels) {
    EXPECT_TRUE(out.pixels == in.pixels) << "the part's bytes changed";
  } else {
    EXPECT_FALSE(out.pixels == in.pixels) << "the render changed nothing: the comparison shows nothing";
  }
}

struct PartsCase {
  const char* name;
  const char* file;
  std::vector<Part> parts;
  std::vector<std::string> options;
  size_t rendered;  // the part that must change
};
void PrintTo(const PartsCase& c, std::ostream* os) { *os << c.name; }

const std::vector<OIIO::TypeDesc> kHalf = {OIIO::TypeDesc::HALF};
const std::vector<OIIO::TypeDesc> kFloat = {OIIO::TypeDesc::FLOAT};
const std::vector<std::string> kRgba = {"R", "G", "B", "A"};

std::vector<PartsCase> Cases() {
  const Part depth = MakePart("depth", {"Z"}, kFloat, 1);
  const Part rgba = MakePart("rgba", kRgba, kHalf, 2);
  const Part left = MakePart("left", kRgba, kHalf, 3);
  const Part right = MakePart("right", kRgba, kFloat, 4);
  Part page0 = MakePart("", kRgba, {OIIO::TypeDesc::UINT8}, 5);
  Part page1 = MakePart("", {"R", "G", "B"}, {OIIO::TypeDesc::UINT16}, 6);
  // Blender's multilayer EXR: one part, channels by layer, sorted by name.
  const Part layers = MakePart("", {"ViewLayer.Combined.A", "ViewLayer.Combined.B", "ViewLayer.Combined.G",
                                    "ViewLayer.Combined.R", "ViewLayer.Depth.Z", "ViewLayer.Normal.X"},
                               {OIIO::TypeDesc::HALF, OIIO::TypeDesc::HALF, OIIO::TypeDesc::HALF, OIIO::TypeDesc::HALF,
                                OIIO::TypeDesc::FLOAT, OIIO::TypeDesc::HALF},
                               7);
  return {
      {"DepthFirstExr", "in.exr", {depth, rgba}, {}, 1},
      {"TwoColourPartsTheFirst", "in.exr", {left, right}, {}, 0},
      {"TwoColourPartsByName", "in.exr", {left, right}, {"--part", "right"}, 1},
      {"TwoColourPartsByIndex", "in.exr", {left, right}, {"--part", "1"}, 1},
      {"TwoPageTiff", "in.tif", {page0, page1}, {}, 0},
      {"TwoPageTiffSecondPage", "in.tif", {page0, page1}, {"--part", "1"}, 1},
      {"BlenderMultilayer", "in.exr", {layers}, {}, 0},
  };
}

class Parts : public ::testing::TestWithParam<PartsCase> {};

TEST_P(Parts, EveryPartIsKeptAndTheColourPartRendered) {
  const PartsCase& c = GetParam();
  ScratchDir dir;
  WriteParts(dir / c.file, c.parts);
  const std::vector<Part> in = ReadParts(dir / c.file);
  ASSERT_EQ(in.size(), c.parts.size());
  const std::string out = std::string("out") + fs::path(c.file).extension().string();

  // Blur Amount 0 gives every part back, bit for bit.
  // -q: no log lines, so standard error holds warnings alone.
  std::vector<std::string> args = {"render", c.file, "-o", out, "--path", kPath, "--blur-amount", "0", "-q"};
  args.insert(args.end(), c.options.begin(), c.options.end());
  CliRun run = RunCli(args, dir.path());
  ASSERT_EQ(run.exit_status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  std::vector<Part> written = ReadParts(dir / out);
  ASSERT_EQ(written.size(), in.size());
  for (size_t i = 0; i < in.size(); ++i) {
    SCOPED_TRACE("part " + std::to_string(i));
    ExpectSamePart(written[i], in[i], true);
  }

  // A render changes the colour part alone; it is the render of that part as a file of its own.
  args[7] = "3";
  run = RunCli(args, dir.path());
  ASSERT_EQ(run.exit_status, 0) << run.err;
  written = ReadParts(dir / out);
  ASSERT_EQ(written.size(), in.size());
  for (size_t i = 0; i < in.size(); ++i) {
    SCOPED_TRACE("part " + std::to_string(i));
    ExpectSamePart(written[i], in[i], i != c.rendered);
  }
  // Within the rendered part, channels the effect does not use keep their bytes.
  const Part& part = in[c.rendered];
  size_t offset = 0;
  for (int ch = 0; ch < part.spec.nchannels; ++ch) {
    const std::string& name = part.spec.channelnames[static_cast<size_t>(ch)];
    const size_t size = part.spec.channelformat(ch).size();
    if (name.ends_with("Z") || name.ends_with("X")) {
      for (size_t p = 0; p < size_t{kWidth} * kHeight; ++p) {
        const size_t at = p * part.spec.pixel_bytes(true) + offset;
        ASSERT_EQ(std::memcmp(&written[c.rendered].pixels[at], &part.pixels[at], size), 0) << name << " pixel " << p;
      }
    }
    offset += size;
  }
  Part alone = c.parts[c.rendered];
  const std::string alone_file = "alone" + fs::path(c.file).extension().string();
  const std::string alone_out = "alone_out" + fs::path(c.file).extension().string();
  WriteParts(dir / alone_file, {alone});
  run = RunCli({"render", alone_file, "-o", alone_out, "--path", kPath, "--blur-amount", "3"}, dir.path());
  ASSERT_EQ(run.exit_status, 0) << run.err;
  const std::vector<Part> alone_written = ReadParts(dir / alone_out);
  ASSERT_EQ(alone_written.size(), 1u);
  EXPECT_TRUE(alone_written[0].pixels == written[c.rendered].pixels) << "the part rendered differs from its render alone";
}

INSTANTIATE_TEST_SUITE_P(Plates, Parts, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

// Deep colour (samples per pixel, as a renderer's deep output holds them) is not a picture the
// effect can smear: refused, with what to do, rather than read as something else.
TEST(Parts, DeepColourIsRefused) {
  ScratchDir dir;
  OIIO::ImageSpec spec(kWidth, kHeight, 5, OIIO::TypeDesc::FLOAT);
  spec.channelnames = {"R", "G", "B", "A", "Z"};
  spec.alpha_channel = 3, spec.z_channel = 4;
  spec.deep = true;
  OIIO::DeepData deep;
  deep.init(spec);
  for (int p = 0; p < kWidth * kHeight; ++p) {
    deep.set_samples(p, p % 3);
    for (int k = 0; k < p % 3; ++k) {
      for (int c = 0; c < 5; ++c) deep.set_deep_value(p, c, k, 0.1f * static_cast<float>(c + k));
    }
  }
  {
    auto out = OIIO::ImageOutput::create("in.exr");
    ASSERT_TRUE(out->open(dir / "in.exr", spec) && out->write_deep_image(deep) && out->close()) << out->geterror();
  }
  const CliRun run = RunCli({"render", "in.exr", "-o", "out.exr", "--path", kPath}, dir.path());
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_EQ(run.err, "smeartrace: error: cannot render in.exr: its colour is deep data (flatten it first)\n");
  EXPECT_FALSE(fs::exists(dir.path() / "out.exr"));
}

TEST(Parts, FormatsWithoutPartsSayWhatTheyLeaveOut) {
  ScratchDir dir;
  WriteParts(dir / "in.exr", {MakePart("depth", {"Z"}, kFloat, 1), MakePart("rgba", kRgba, kHalf, 2),
                              MakePart("normals", {"N.X", "N.Y"}, kHalf, 3)});
  const CliRun run = RunCli({"render", "in.exr", "-o", "out.png", "--path", kPath}, dir.path());
  ASSERT_EQ(run.exit_status, 0) << run.err;
  EXPECT_NE(run.err.find("smeartrace: warning: out.png cannot hold the other parts depth, normals of in.exr: left out"),
            std::string::npos)
      << run.err;
  const std::vector<Part> written = ReadParts(dir / "out.png");
  ASSERT_EQ(written.size(), 1u);
  EXPECT_EQ(written[0].spec.nchannels, 4) << "the colour part, not the depth";
}

TEST(Parts, APartThatCannotBeFoundIsRefused) {
  ScratchDir dir;
  WriteParts(dir / "depths.exr", {MakePart("near", {"Z"}, kFloat, 1), MakePart("far", {"Z"}, kFloat, 2)});
  WriteParts(dir / "in.exr", {MakePart("depth", {"Z"}, kFloat, 1), MakePart("rgba", kRgba, kHalf, 2)});
  const struct {
    const char* name;
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {"NoColour", {"render", "depths.exr", "-o", "out.exr", "--path", kPath},
       "smeartrace: error: no part of depths.exr holds colour (R, G and B, or Y): it has 0 near, 1 far (name the part "
       "to render with --part)\n"},
      {"UnknownName", {"render", "in.exr", "-o", "out.exr", "--path", kPath, "--part", "beauty"},
       "smeartrace: error: --part beauty names no part of in.exr (it has 0 depth, 1 rgba)\n"},
      {"IndexBeyond", {"render", "in.exr", "-o", "out.exr", "--path", kPath, "--part", "2"},
       "smeartrace: error: --part 2 names no part of in.exr (it has 0 depth, 1 rgba)\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const CliRun run = RunCli(c.args, dir.path());
    EXPECT_EQ(run.exit_status, 1);
    EXPECT_EQ(run.err, c.message);
    EXPECT_FALSE(fs::exists(dir.path() / "out.exr"));
  }
}

}  // namespace
}  // namespace smeartrace::cli
