// Writing plates through the built program: DPX at each depth and JPEG in and out, the channel
// type of EXR output, --compression, channels that stay put (no alpha an opaque file does not
// need, the same channels on every frame of a sequence), the input's colour tags kept, and the
// summary line's channel types. Fixtures are written with OpenImageIO directly.
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <OpenImageIO/imageio.h>

#include "cli_test_support.h"

namespace smeartrace::cli {
namespace {

using namespace testing;
namespace fs = std::filesystem;

constexpr const char* kPath = "M 1 5 C 6 0 12 9 18 3";

// Returns the header of a file as OpenImageIO opens it, or an empty default spec when the file
// cannot be opened, so a missing output fails the checks that follow instead of dereferencing a
// null reader.
OIIO::ImageSpec SpecOf(const std::string& file) {
  auto in = OIIO::ImageInput::open(file);
  return in ? in->spec() : OIIO::ImageSpec();
}

// Every value of a file as OpenImageIO reads it in `type`.
std::vector<unsigned char> Values(const std::string& file, OIIO::TypeDesc type) {
  // The reader is asked for unassociated alpha, the same hint Write gives every non-EXR fixture,
  // so values come back as stored rather than multiplied by alpha.
  OIIO::ImageSpec config;
  config.attribute("oiio:UnassociatedAlpha", 1);
  auto in = OIIO::ImageInput::open(file, &config);
  // A file that cannot be opened gives an empty vector.
  if (!in) return {};
  // The buffer holds every value converted to `type`: pixels times channels times the type's size,
  // e.g. 20 x 10 pixels with 3 channels read as UINT16 is 200 * 3 * 2 = 1200 bytes.
  std::vector<unsigned char> values(in->spec().image_pixels() * static_cast<size_t>(in->spec().nchannels) * type.size());
  // Channels 0 up to nchannels of subimage 0, mip level 0 are read and converted to `type`; a
  // failed read is flagged but the buffer is still returned.
  EXPECT_TRUE(in->read_image(0, 0, 0, in->spec().nchannels, type, values.data()));
  return values;
}

// Writes a fixture whose type on disk is `type`, with extra string attributes, and, when `bits` is
// not 0, an oiio:BitsPerSample hint such as 10 for a DPX stored as UINT16.
void Write(const std::string& file, const RgbaPixels& pixels, OIIO::TypeDesc type,
           const std::vector<std::pair<std::string, std::string>>& strings = {}, int bits = 0) {
  auto out = OIIO::ImageOutput::create(file);
  ASSERT_TRUE(out) << file;
  OIIO::ImageSpec spec(pixels.width, pixels.height, pixels.channels, type);
  // Every format but EXR is told the pixels carry unassociated alpha.
  if (!file.ends_with(".exr")) spec.attribute("oiio:UnassociatedAlpha", 1);
  if (bits) spec.attribute("oiio:BitsPerSample", bits);
  for (const auto& [name, value] : strings) spec.attribute(name, value);
  // The in-memory type follows the buffer's own depth, not `type`, so OpenImageIO converts it on
  // write: a kArgb16 buffer becomes UINT8 values for the 8-bit DPX.
  const OIIO::TypeDesc given = pixels.depth == PixelDepth::kArgb8    ? OIIO::TypeDesc::UINT8
                               : pixels.depth == PixelDepth::kArgb16 ? OIIO::TypeDesc::UINT16
                                                                     : OIIO::TypeDesc::FLOAT;
  // Open, write and close run in order and stop at the first failure, which fails the assertion
  // with the writer's error.
  ASSERT_TRUE(out->open(file, spec) && out->write_image(given, pixels.bytes.data()) && out->close()) << out->geterror();
}

TEST(Formats, DpxKeepsItsBitsAndValues) {
  // Depth 8 is stored as UINT8; 10, 12 and 16 are stored as UINT16, with BitsPerSample giving the
  // file's real depth.
  for (const int bits : {8, 10, 12, 16}) {
    SCOPED_TRACE(std::to_string(bits) + " bits");
    ScratchDir dir;
    const OIIO::TypeDesc type = bits == 8 ? OIIO::TypeDesc::UINT8 : OIIO::TypeDesc::UINT16;
    Write(dir / "in.dpx", RandomPixels(PixelDepth::kArgb16, 20, 10, 3, 3), type, {}, bits);
    // A precondition: unless the fixture really has the depth, the checks below would not test
    // that depth at all.
    ASSERT_EQ(SpecOf(dir / "in.dpx").get_int_attribute("oiio:BitsPerSample"), bits);

    // With a blur amount of 0 and -q, the output must match the input value for value and keep its
    // depth and three channels, with nothing on standard error.
    CliRun run = RunCli({"render", "in.dpx", "-o", "out.dpx", "--path", kPath, "--blur-amount", "0", "-q"}, dir.path());
    ASSERT_EQ(run.exit_status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const OIIO::ImageSpec spec = SpecOf(dir / "out.dpx");
    EXPECT_EQ(spec.get_int_attribute("oiio:BitsPerSample"), bits);
    EXPECT_EQ(spec.nchannels, 3);
    // Both files are read as UINT16 at every depth, so the 8-bit case is also compared as
    // converted 16-bit values.
    EXPECT_TRUE(Values(dir / "out.dpx", OIIO::TypeDesc::UINT16) == Values(dir / "in.dpx", OIIO::TypeDesc::UINT16));

    // With a blur amount of 3 the values must change while the depth stays the same.
    run = RunCli({"render", "in.dpx", "-o", "out.dpx", "--path", kPath, "--blur-amount", "3"}, dir.path());
    ASSERT_EQ(run.exit_status, 0) << run.err;
    EXPECT_EQ(SpecOf(dir / "out.dpx").get_int_attribute("oiio:BitsPerSample"), bits);
    EXPECT_FALSE(Values(dir / "out.dpx", OIIO::TypeDesc::UINT16) == Values(dir / "in.dpx", OIIO::TypeDesc::UINT16));
  }
}

TEST(Formats, DepthOfEachFormatFromEachSource) {
  ScratchDir dir;
  Write(dir / "in8.png", RandomPixels(PixelDepth::kArgb8, 12, 6, 1), OIIO::TypeDesc::UINT8);
  Write(dir / "in16.tif", RandomPixels(PixelDepth::kArgb16, 12, 6, 2), OIIO::TypeDesc::UINT16);
  Write(dir / "float.exr", RandomPixels(PixelDepth::kArgbFloat, 12, 6, 3), OIIO::TypeDesc::FLOAT);
  Write(dir / "in.jpg", RandomPixels(PixelDepth::kArgb8, 12, 6, 4, 3), OIIO::TypeDesc::UINT8);
  // Each case names a source and an output and gives the type the output is expected to have when
  // no -d is given: integer sources into EXR as half, float into DPX as 10 bits held in UINT16.
  const struct {
    const char* name;
    const char* in;
    const char* out;
    std::vector<std::string> options;
    OIIO::TypeDesc type;
    int bits;  // oiio:BitsPerSample read back, 0: not checked
  } cases[] = {
      {"EightBitsIntoExrAsHalf", "in8.png", "out.exr", {}, OIIO::TypeDesc::HALF, 0},
      {"SixteenBitsIntoExrAsHalf", "in16.tif", "out.exr", {}, OIIO::TypeDesc::HALF, 0},
      {"IntoExrAsFloatWhenAsked", "in8.png", "out.exr", {"-d", "float"}, OIIO::TypeDesc::FLOAT, 0},
      {"FloatIntoExrStaysFloat", "float.exr", "out.exr", {}, OIIO::TypeDesc::FLOAT, 0},
      {"FloatIntoDpxAtTenBits", "float.exr", "out.dpx", {}, OIIO::TypeDesc::UINT16, 10},
      {"SixteenBitsIntoDpx", "in16.tif", "out.dpx", {}, OIIO::TypeDesc::UINT16, 16},
      {"EightBitsIntoDpx", "in8.png", "out.dpx", {}, OIIO::TypeDesc::UINT8, 8},
      {"FloatIntoJpeg", "float.exr", "out.jpg", {}, OIIO::TypeDesc::UINT8, 0},
      {"JpegIntoPng", "in.jpg", "out.png", {}, OIIO::TypeDesc::UINT8, 0},
  };
  // Every case shares one scratch directory and its four fixtures.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> args = {"render", c.in, "-o", c.out, "--path", kPath};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const CliRun run = RunCli(args, dir.path());
    ASSERT_EQ(run.exit_status, 0) << run.err;
    const OIIO::ImageSpec spec = SpecOf(dir / c.out);
    EXPECT_EQ(spec.format, c.type);
    if (c.bits) {
      EXPECT_EQ(spec.get_int_attribute("oiio:BitsPerSample"), c.bits);
    }
    // Removing the output keeps a later case that writes the same name from being judged on a file
    // left by this one.
    fs::remove(dir.path() / c.out);
  }
}

TEST(Formats, JpegRoundTripsAndSaysItHoldsNoAlpha) {
  ScratchDir dir;
  Write(dir / "in.jpg", RandomPixels(PixelDepth::kArgb8, 16, 8, 5, 3), OIIO::TypeDesc::UINT8);
  Write(dir / "alpha.png", RandomPixels(PixelDepth::kArgb8, 16, 8, 6), OIIO::TypeDesc::UINT8);
  // A blur amount of 0 takes the decoded three-channel JPEG into PNG without adding alpha and
  // without changing any value.
  CliRun run = RunCli({"render", "in.jpg", "-o", "out.png", "--path", kPath, "--blur-amount", "0"}, dir.path());
  ASSERT_EQ(run.exit_status, 0) << run.err;
  EXPECT_EQ(SpecOf(dir / "out.png").nchannels, 3);
  EXPECT_TRUE(Values(dir / "out.png", OIIO::TypeDesc::UINT8) == Values(dir / "in.jpg", OIIO::TypeDesc::UINT8))
      << "the decoded JPEG comes back as it was";

  // An RGBA PNG rendered into JPEG must warn that the transparency is dropped and still write
  // three channels.
  run = RunCli({"render", "alpha.png", "-o", "out.jpg", "--path", kPath}, dir.path());
  ASSERT_EQ(run.exit_status, 0) << run.err;
  EXPECT_NE(run.err.find("smeartrace: warning: out.jpg holds no alpha: the transparency the render gave it is left out"),
            std::string::npos)
      << run.err;
  EXPECT_EQ(SpecOf(dir / "out.jpg").nchannels, 3);
}

TEST(Formats, CompressionIsTheOneAskedFor) {
  ScratchDir dir;
  Write(dir / "in.exr", RandomPixels(PixelDepth::kArgbFloat, 16, 8, 7), OIIO::TypeDesc::HALF);
  // Status 0 cases read the compression back from the output; status 2 cases expect a part of the
  // error and no output file.
  const struct {
    const char* out;
    const char* method;
    int status;
    const char* reported;  // the "compression" read back, or a part of the error
  } cases[] = {
      {"out.exr", "piz", 0, "piz"},
      {"out.exr", "none", 0, "none"},
      {"out.exr", "dwaa:60", 0, "dwaa"},
      {"out.exr", "zips", 0, "zips"},
      {"out.tif", "lzw", 0, "lzw"},
      {"out.tif", "zip", 0, "zip"},
      {"out.exr", "lzw", 2, "--compression lzw is not a method for out.exr (use none, rle, zips, zip, piz, pxr24, b44, "
                            "b44a, dwaa, dwab)"},
      {"out.exr", "zip:3", 0, "zip"},
      {"out.exr", "zip:0", 2, "a zip level is 1 (fastest) to 9 (smallest)"},
      {"out.exr", "piz:3", 2, "only zip, zips (1 to 9), dwaa and dwab take a level"},
      {"out.exr", "dwaa:fast", 2, "the level is a positive number"},
      {"out.png", "zip", 2, "--compression applies to EXR and TIFF output, not out.png (PNG output takes --png-compression)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.out) + " " + c.method);
    const CliRun run = RunCli({"render", "in.exr", "-o", c.out, "--path", kPath, "--compression", c.method}, dir.path());
    ASSERT_EQ(run.exit_status, c.status) << run.err;
    if (c.status == 0) {
      const OIIO::ImageSpec spec = SpecOf(dir / c.out);
      // A prefix match, so the case "zip:3" passes with only "zip" expected even if more text
      // follows the method name.
      EXPECT_TRUE(std::string(spec.get_string_attribute("compression")).starts_with(c.reported))
          << spec.get_string_attribute("compression");
      if (std::string(c.method) == "dwaa:60") {
        // The level given after "dwaa:" must come back as the EXR's DWA compression level, 60.
        EXPECT_EQ(spec.get_float_attribute("openexr:dwaCompressionLevel"), 60.0f);
      }
      fs::remove(dir.path() / c.out);
    } else {
      EXPECT_NE(run.err.find(c.reported), std::string::npos) << run.err;
      // A rejected --compression writes no output at all.
      EXPECT_FALSE(fs::exists(dir.path() / c.out));
    }
  }
}

// A frame whose data window is the left half of its display window: the smear draws the
// transparent black beyond the data window into it, so its render holds real transparency.
void WriteFrame(const std::string& file, bool cropped, unsigned seed) {
  // 20 x 10 pixels of three channels, float in memory and HALF on disk.
  const RgbaPixels pixels = RandomPixels(PixelDepth::kArgbFloat, 20, 10, seed, 3);
  auto out = OIIO::ImageOutput::create(file);
  OIIO::ImageSpec spec(20, 10, 3, OIIO::TypeDesc::HALF);
  // With `cropped` set, the data window starts at x 20 of a 40 x 10 display window, covering
  // columns 20 to 39; the test's path runs from x 38 to x 2 across the whole display window.
  if (cropped) spec.x = 20, spec.full_width = 40, spec.full_height = 10;
  ASSERT_TRUE(out->open(file, spec) && out->write_image(OIIO::TypeDesc::FLOAT, pixels.bytes.data()) && out->close());
}

TEST(Formats, OpaquePlatesStayWithoutAlphaAndSequencesKeepTheirChannels) {
  ScratchDir dir;
  const struct {
    const char* name;
    std::vector<bool> cropped;  // per frame
    std::vector<std::string> options;
    int channels;             // of every output
    const char* warning;      // a part of the warning, or "" for none
  } cases[] = {
      {"OneOpaqueFrame", {false}, {}, 3, ""},
      {"OneOpaqueFrameInLinearLight", {false}, {"--linear"}, 3, ""},
      {"OneFrameWithRealTransparency", {true}, {}, 4, ""},
      {"OpaqueSequence", {false, false, false, false, false, false}, {}, 3, ""},
      {"FirstFrameTransparent", {true, false, false}, {}, 4, ""},
      {"LaterFrameTransparent", {false, true, false}, {}, 3,
       "holds no alpha: the transparency the render gave it is left out (a JPEG holds none; a sequence keeps its first "
       "frame's channels)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Clearing in/ and out/ before each case matters because OpaqueSequence writes six frames and
    // FirstFrameTransparent three: frames 4 to 6 would otherwise stay behind.
    fs::remove_all(dir.path() / "in"), fs::remove_all(dir.path() / "out");
    fs::create_directories(dir.path() / "in");
    for (size_t f = 0; f < c.cropped.size(); ++f) {
      // Frames are numbered from 1, and each gets its own seed.
      WriteFrame(dir / ("in/f." + std::to_string(f + 1) + ".exr"), c.cropped[f], static_cast<unsigned>(f) + 1);
    }
    std::vector<std::string> args = {"render", "in/f.%d.exr", "-o", "out/f.%d.exr", "--path", "M 38 5 L 2 5",
                                     "--blur-amount", "4", "--bidirectional", "-q"};
    // A single frame is named directly rather than through the %d pattern.
    if (c.cropped.size() == 1) args = {"render", "in/f.1.exr", "-o", "out/f.1.exr", "--path", "M 38 5 L 2 5",
                                       "--blur-amount", "4", "--bidirectional", "-q"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const CliRun run = RunCli(args, dir.path());
    ASSERT_EQ(run.exit_status, 0) << run.err;
    // Every frame must carry the same channel count: 4 only when the first frame is transparent, 3
    // otherwise, even when a later frame is transparent.
    for (size_t f = 0; f < c.cropped.size(); ++f) {
      EXPECT_EQ(SpecOf(dir / ("out/f." + std::to_string(f + 1) + ".exr")).nchannels, c.channels) << "frame " << f + 1;
    }
    // With -q an empty warning means standard error must be wholly empty.
    if (std::string(c.warning).empty()) {
      EXPECT_EQ(run.err, "");
    } else {
      EXPECT_NE(run.err.find(c.warning), std::string::npos) << run.err;
    }
  }
  // An 8-bit RGB PNG rendered in linear light stays RGB.
  Write(dir / "rgb.png", RandomPixels(PixelDepth::kArgb8, 20, 10, 9, 3), OIIO::TypeDesc::UINT8);
  // A three-channel 8-bit PNG rendered with --linear must also come back with three channels.
  const CliRun run = RunCli({"render", "rgb.png", "-o", "rgb_out.png", "--path", kPath, "--linear"}, dir.path());
  ASSERT_EQ(run.exit_status, 0) << run.err;
  EXPECT_EQ(SpecOf(dir / "rgb_out.png").nchannels, 3);
}

// Red, green, blue and white as x, y pairs.
constexpr float kAp1[8] = {0.713f, 0.293f, 0.165f, 0.830f, 0.128f, 0.044f, 0.32168f, 0.33767f};
// Rec. 709 primaries with a D65 white, in the same red, green, blue, white order as kAp1.
constexpr float kRec709[8] = {0.64f, 0.33f, 0.30f, 0.60f, 0.15f, 0.06f, 0.3127f, 0.3290f};

TEST(Formats, ColourTagsAreKept) {
  const struct {
    const char* name;
    const char* interop;  // on the input, "" for none
    bool ap1;             // the input has AP1 chromaticities
    std::vector<std::string> options;
    int status;
    const char* interop_out;  // "" for none
    const float* primaries_out;
    const char* message;  // a part of standard error, "" for nothing
  } cases[] = {
      {"Acescg", "lin_ap1_scene", true, {}, 0, "lin_ap1_scene", kAp1, ""},
      {"AcescgInLinearLight", "lin_ap1_scene", true, {"--linear"}, 0, "lin_ap1_scene", kAp1, ""},
      {"PrimariesAlone", "", true, {}, 0, "", kAp1, ""},
      {"NothingSaid", "", false, {}, 0, "lin_rec709_scene", kRec709, ""},
      {"EncodedDecoded", "srgb_ap1_scene", true, {}, 0, "lin_ap1_scene", kAp1,
       "holds sRGB-encoded values, smeared as stored; out.exr gets them decoded into linear light"},
      {"UnknownCurveKept", "acescct_ap1_scene", true, {}, 0, "acescct_ap1_scene", kAp1,
       "out.exr gets the values of in.exr as stored, with its colour tags"},
      {"UnknownCurveInLinearLight", "acescct_ap1_scene", true, {"--linear"}, 1, "", nullptr,
       "cannot render in.exr in linear light: its colorInteropID \"acescct_ap1_scene\" names a curve this program "
       "cannot decode"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    {
      const RgbaPixels pixels = RandomPixels(PixelDepth::kArgbFloat, 16, 8, 11, 3);
      // The writer is chosen from the bare name "in.exr", while open is given the real path inside
      // the scratch directory.
      auto out = OIIO::ImageOutput::create("in.exr");
      OIIO::ImageSpec spec(16, 8, 3, OIIO::TypeDesc::HALF);
      // `*c.interop` is false for "", so no colorInteropID is written then.
      if (*c.interop) spec.attribute("colorInteropID", c.interop);
      // Chromaticities are written as one attribute of eight floats, the layout read back below.
      if (c.ap1) spec.attribute("chromaticities", OIIO::TypeDesc(OIIO::TypeDesc::FLOAT, 8), kAp1);
      ASSERT_TRUE(out->open(dir / "in.exr", spec) && out->write_image(OIIO::TypeDesc::FLOAT, pixels.bytes.data()) &&
                  out->close());
    }
    // -q leaves only warnings and errors on standard error, so a case with no message expects it
    // empty.
    std::vector<std::string> args = {"render", "in.exr", "-o", "out.exr", "--path", kPath, "--blur-amount", "2", "-q"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const CliRun run = RunCli(args, dir.path());
    ASSERT_EQ(run.exit_status, c.status) << run.err;
    if (*c.message) {
      EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    } else {
      EXPECT_EQ(run.err, "");
    }
    if (c.status != 0) continue;
    const OIIO::ImageSpec spec = SpecOf(dir / "out.exr");
    // When the input says nothing (NothingSaid), the output is still tagged lin_rec709_scene with
    // Rec. 709 primaries.
    EXPECT_EQ(spec.get_string_attribute("colorInteropID"), c.interop_out);
    const OIIO::ParamValue* primaries = spec.find_attribute("chromaticities");
    ASSERT_TRUE(primaries);
    ASSERT_EQ(primaries->type(), OIIO::TypeDesc(OIIO::TypeDesc::FLOAT, 8));
    // Each of the eight floats must match the expected table exactly.
    for (int i = 0; i < 8; ++i) EXPECT_EQ(static_cast<const float*>(primaries->data())[i], c.primaries_out[i]) << i;
  }
}

TEST(Formats, TheSummaryLineNamesEveryChannelType) {
  ScratchDir dir;
  {
    // Five channels: RGBA as half and a Z channel as float, so the file mixes channel types.
    OIIO::ImageSpec spec(16, 8, 5, OIIO::TypeDesc::HALF);
    spec.channelnames = {"R", "G", "B", "A", "Z"};
    spec.channelformats = {OIIO::TypeDesc::HALF, OIIO::TypeDesc::HALF, OIIO::TypeDesc::HALF, OIIO::TypeDesc::HALF,
                           OIIO::TypeDesc::FLOAT};
    // Channels 3 and 4 are marked as alpha and depth.
    spec.alpha_channel = 3, spec.z_channel = 4;
    // image_bytes(true) sizes the buffer from each channel's own format; writing it with UNKNOWN
    // means the buffer is already laid out in those formats.
    std::vector<unsigned char> zeros(spec.image_bytes(true));
    auto out = OIIO::ImageOutput::create("in.exr");
    ASSERT_TRUE(out->open(dir / "in.exr", spec) && out->write_image(OIIO::TypeDesc::UNKNOWN, zeros.data()) &&
                out->close());
  }
  // A terminal run puts the summary line on standard output.
  const CliRun run = RunCliInTerminal({"render", "in.exr", "-o", "out.exr", "--path", kPath}, dir.path());
  ASSERT_EQ(run.exit_status, 0) << run.out;
  // The summary must group the channels by type, "RGBA half float" then "Z float", before the
  // format name.
  EXPECT_NE(run.out.find("out.exr: 16 x 8 RGBA half float, Z float EXR, "), std::string::npos) << run.out;
}

}  // namespace
}  // namespace smeartrace::cli
