// Image files through the renderer's reader and writer: exact round trips at every depth, the
// alpha association rules per format, channel layouts, and the failure cases.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>
#include <OpenImageIO/imageio.h>

#include "cli_error.h"
#include "cli_test_support.h"
#include "images/image_file.h"

namespace smeartrace::cli {
namespace {

using namespace testing;
namespace fs = std::filesystem;

// Returns the pixel buffer as a plain byte vector, so a read image compares directly with ToArgb's
// output in EXPECT_EQ.
std::vector<unsigned char> Bytes(const preview::ArgbImage& image) { return image.pixels; }

// One parameter of the round trip: the file name, whose extension picks the format, and the depth
// the reader must report for it.
struct RoundTrip {
  const char* file;
  PixelDepth depth;
};
// Lets gtest name a failing case by its file rather than dumping the struct's bytes.
void PrintTo(const RoundTrip& c, std::ostream* os) { *os << c.file; }

class ExactRoundTrip : public ::testing::TestWithParam<RoundTrip> {};

TEST_P(ExactRoundTrip, StraightValuesReachTheModuleAndTheFileAsStored) {
  ScratchDir dir;
  const RoundTrip c = GetParam();
  // A 13 by 7 fixture; the count of hidden pixels below depends on it holding colour under alpha
  // 0.
  const RgbaPixels stored = RandomPixels(c.depth, 13, 7, 99);
  WritePixels(dir / c.file, stored);

  ReadOptions keep;
  // Keeping hidden colour makes the read exact, so the first comparison checks every byte as
  // stored.
  keep.keep_hidden_colour = true;
  const ImageFile read = ReadImageFile(dir / c.file, keep);
  EXPECT_EQ(read.image.depth, c.depth);
  EXPECT_EQ(Bytes(read.image), ToArgb(stored)) << "values changed on the way in";
  // Nothing was zeroed on this read, so nothing is counted as hidden.
  EXPECT_EQ(read.hidden_colour, 0u);

  // By default colour under alpha 0 reaches the module as 0, and the file written from an
  // unchanged image still holds the stored values, that colour included.
  const ImageFile zeroed = ReadImageFile(dir / c.file);
  std::vector<unsigned char> expected = ToArgb(stored);
  // Bytes per channel, from the buffer size over 13 * 7 pixels of 4 channels: 1 at 8 bits, 2 at
  // 16, 4 for float.
  const size_t channel = expected.size() / (13 * 7 * 4);
  size_t hidden = 0;
  // Steps one ARGB pixel at a time; the first channel is alpha. Where every alpha byte is 0, the
  // pixel counts as hidden only if some colour byte is non-zero, and its colour is then zeroed as
  // the default read does.
  for (size_t i = 0; i < expected.size(); i += 4 * channel) {
    if (std::all_of(&expected[i], &expected[i + channel], [](unsigned char b) { return b == 0; })) {
      hidden += std::any_of(&expected[i + channel], &expected[i + 4 * channel], [](unsigned char b) { return b != 0; });
      std::fill(&expected[i + channel], &expected[i + 4 * channel], 0);
    }
  }
  // Without such pixels the default-read checks would pass without testing anything.
  ASSERT_GT(hidden, 0u) << "the fixture has colour under alpha 0";
  EXPECT_EQ(Bytes(zeroed.image), expected);
  EXPECT_EQ(zeroed.hidden_colour, hidden);

  // Both reads are written back with themselves as the source, so the writer can compare each
  // pixel with what was read from the file.
  for (const ImageFile* source : {&read, &zeroed}) {
    const std::string copy = dir / (std::string("copy-") + c.file);
    WriteImageFile(copy, source->image, source);
    const RgbaPixels written = ReadPixels(copy, c.depth);
    // The written file is RGBA with alpha even though the source file's layout was recorded on
    // read.
    EXPECT_EQ(written.channels, 4);
    EXPECT_EQ(written.bytes, stored.bytes) << "values changed on the way out";
  }
}

// Test names cannot hold '.', so "a.png" becomes "a_png": the first letter, an underscore, then
// the extension.
INSTANTIATE_TEST_SUITE_P(Formats, ExactRoundTrip,
                         ::testing::Values(RoundTrip{"a.png", PixelDepth::kArgb8}, RoundTrip{"a.tif", PixelDepth::kArgb8},
                                           RoundTrip{"b.png", PixelDepth::kArgb16},
                                           RoundTrip{"b.tif", PixelDepth::kArgb16},
                                           RoundTrip{"c.tif", PixelDepth::kArgbFloat}),
                         [](const auto& info) { return std::string(info.param.file).substr(0, 1) + "_" +
                                                       std::string(info.param.file).substr(2); });

TEST(ImageFile, ExrColourIsUnpremultipliedOnReadAndPremultipliedOnWrite) {
  ScratchDir dir;
  RgbaPixels premultiplied;
  premultiplied.depth = PixelDepth::kArgbFloat;
  premultiplied.width = 4;
  premultiplied.height = 1;
  premultiplied.bytes.resize(4 * 4 * 4);
  // Stored RGBA. Unpremultiplying pixel 0 divides by alpha 0.5: (0.25, 0.5, 0.125) becomes (0.5,
  // 1, 0.25), the first four ARGB values of straight below.
  const float values[] = {0.25f, 0.5f, 0.125f, 0.5f,  // straight (0.5, 1, 0.25) at alpha 0.5
                          0.3f, 0.2f, 0.1f, 0.0f,     // light at alpha 0: an additive glow
                          2.0f, 1.0f, 0.0f, 1.0f,     // opaque, above 1 stays above 1
                          0.7f, 0.6f, 0.5f, 0.0f};    // another glow pixel
  std::memcpy(premultiplied.bytes.data(), values, sizeof values);
  WritePixels(dir / "p.exr", premultiplied, "float", /*associated_alpha=*/true);

  ReadOptions keep;
  keep.keep_hidden_colour = true;
  const ImageFile kept = ReadImageFile(dir / "p.exr", keep);
  const ImageFile read = ReadImageFile(dir / "p.exr");
  ASSERT_EQ(read.image.depth, PixelDepth::kArgbFloat);
  const float straight[] = {0.5f, 0.5f, 1.0f, 0.25f, 0.0f, 0.3f, 0.2f, 0.1f, 1.0f, 2.0f, 1.0f, 0.0f, 0.0f, 0.7f, 0.6f, 0.5f};
  for (int i = 0; i < 16; ++i) {
    EXPECT_FLOAT_EQ(reinterpret_cast<const float*>(kept.image.pixels.data())[i], straight[i]) << i;
    // Indices 5 to 7 and 13 to 15 are the colour of pixels 1 and 3, which have alpha 0 and so
    // reach the module as 0 by default.
    const float handed_over = (i >= 5 && i < 8) || i >= 13 ? 0.0f : straight[i];
    EXPECT_FLOAT_EQ(reinterpret_cast<const float*>(read.image.pixels.data())[i], handed_over) << i;
  }
  // The pixels that held light under alpha 0 are recorded by index, here pixels 1 and 3.
  EXPECT_EQ(read.light_at_zero_alpha, std::vector<size_t>({1, 3}));

  // Unchanged, every value goes out as stored, the glow included.
  WriteImageFile(dir / "same.exr", read.image, &read);
  EXPECT_EQ(ReadPixels(dir / "same.exr", PixelDepth::kArgbFloat).bytes, premultiplied.bytes);
  // No glow pixel was changed, so no light is lost.
  EXPECT_EQ(LostLightAtZeroAlpha(read, read.image), 0u);

  // Where the render changed a pixel its own value is premultiplied; a changed glow pixel loses
  // its light, and is counted.
  preview::ArgbImage changed = read.image;
  // ARGB. Pixel 0 at alpha 0.25 premultiplies (0.2, 0.4, 0.8) to (0.05, 0.1, 0.2); pixel 1 at
  // alpha 0.5 turns (1, 0.5, 0) into (0.5, 0.25, 0). Both appear so, in RGBA order, in
  // expected_back.
  const float rendered[] = {0.25f, 0.2f, 0.4f, 0.8f, 0.5f, 1.0f, 0.5f, 0.0f};  // pixels 0 and 1
  std::memcpy(changed.pixels.data(), rendered, sizeof rendered);
  WriteImageFile(dir / "changed.exr", changed, &read);
  const RgbaPixels back = ReadPixels(dir / "changed.exr", PixelDepth::kArgbFloat);
  const float expected_back[] = {0.05f, 0.1f, 0.2f, 0.25f, 0.5f, 0.25f, 0.0f, 0.5f,
                                 2.0f, 1.0f, 0.0f, 1.0f, 0.7f, 0.6f, 0.5f, 0.0f};
  for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(back.data<float>()[i], expected_back[i]) << i;
  // Only pixel 1 was a glow pixel and changed; pixel 3 is untouched and keeps its stored light.
  EXPECT_EQ(LostLightAtZeroAlpha(read, changed), 1u);
}

TEST(ImageFile, HalfExrStaysHalfAndIntegersGoToExrNormalised) {
  ScratchDir dir;
  RgbaPixels half = RandomPixels(PixelDepth::kArgbFloat, 4, 4, 5);
  // Written as half with associated alpha, so the copy below must keep the half type rather than
  // widen to float.
  WritePixels(dir / "h.exr", half, "half", true);
  const ImageFile read = ReadImageFile(dir / "h.exr");
  WriteImageFile(dir / "h2.exr", read.image, &read);
  auto in = OIIO::ImageInput::open(dir / "h2.exr");
  ASSERT_TRUE(in);
  EXPECT_EQ(in->spec().format, OIIO::TypeDesc::HALF);

  preview::ArgbImage eight(PixelDepth::kArgb8, 1, 1);
  // ARGB: alpha 51/255 = 0.2, red 255/255 = 1, green 102/255 = 0.4, blue 0.
  const uint8_t pixel[] = {51, 255, 102, 0};  // alpha 0.2, red 1, green 0.4
  std::memcpy(eight.pixels.data(), pixel, 4);
  // An EXR holds linear light: the sRGB-encoded green 0.4 is decoded (the sRGB curve, exactly)
  // before it is premultiplied.
  // Integers go into an EXR as half: within half a step of half's 11 significant bits.
  WriteImageFile(dir / "e.exr", eight);
  EXPECT_EQ(OIIO::ImageInput::open(dir / "e.exr")->spec().format, OIIO::TypeDesc::HALF);
  const RgbaPixels e = ReadPixels(dir / "e.exr", PixelDepth::kArgbFloat);
  const double green = std::pow((0.4 + 0.055) / 1.055, 2.4);
  // Read back as RGBA: red 1 stays 1 in linear light and premultiplies to 0.2; the tolerance is a
  // relative 2^-11, half's precision.
  EXPECT_NEAR(e.data<float>()[0], 0.2f, 0.2 * 0x1p-11);
  // The extra 1e-6 absolute slack covers the small product of 0.2 and the decoded green.
  EXPECT_NEAR(e.data<float>()[1], 0.2 * green, 0.2 * green * 0x1p-11 + 1e-6);
  EXPECT_NEAR(e.data<float>()[3], 0.2f, 0.2 * 0x1p-11);
}

TEST(ImageFile, TiffWithAssociatedAlphaIsUnpremultiplied) {
  ScratchDir dir;
  RgbaPixels p;
  p.depth = PixelDepth::kArgb8;
  p.width = 1;
  p.height = 1;
  // RGBA at alpha 128. Unpremultiplied, 64 * 255 / 128 = 127.5 rounds to 128 and 32 gives 63.75,
  // rounding to 64, giving ARGB {128, 128, 64, 0}.
  p.bytes = {64, 32, 0, 128};  // premultiplied at alpha 128
  WritePixels(dir / "assoc.tif", p, "", /*associated_alpha=*/true);
  const ImageFile read = ReadImageFile(dir / "assoc.tif");
  EXPECT_EQ(Bytes(read.image), std::vector<unsigned char>({128, 128, 64, 0}));
}

TEST(ImageFile, TiffWithAssociatedAlphaIsWrittenPremultipliedAgain) {
  ScratchDir dir;
  RgbaPixels p;
  p.depth = PixelDepth::kArgb8;
  p.width = 2;
  p.height = 1;
  p.bytes = {64, 32, 0, 128, 10, 20, 30, 40};
  WritePixels(dir / "assoc.tif", p, "", /*associated_alpha=*/true);
  const ImageFile read = ReadImageFile(dir / "assoc.tif");
  preview::ArgbImage rendered = read.image;
  // ARGB: alpha 100, colour (200, 100, 50). Premultiplied, 200 * 100 / 255 = 78.4 gives 78, 39.2
  // gives 39 and 19.6 gives 20, as in the expected bytes.
  const uint8_t changed[] = {100, 200, 100, 50};  // pixel 0, straight
  std::memcpy(rendered.pixels.data(), changed, 4);
  WriteImageFile(dir / "out.tif", rendered, &read);
  EXPECT_EQ(ReadPixels(dir / "out.tif", PixelDepth::kArgb8).bytes,
            std::vector<unsigned char>({78, 39, 20, 100, 10, 20, 30, 40}))
      << "pixel 0 premultiplied, pixel 1 as stored";
  auto in = OIIO::ImageInput::open(dir / "out.tif");
  // 0 here means the written file still declares associated alpha.
  EXPECT_EQ(in->spec().get_int_attribute("oiio:UnassociatedAlpha", 0), 0);
}

TEST(ImageFile, FilesWithoutAlphaAreOpaqueAndGreyFillsEveryColour) {
  ScratchDir dir;
  // A 3-channel RGB fixture at 16 bits; read back, every pixel matches the converted fixture.
  RgbaPixels rgb = RandomPixels(PixelDepth::kArgb16, 3, 2, 1, 3);
  WritePixels(dir / "rgb.png", rgb);
  const ImageFile read_rgb = ReadImageFile(dir / "rgb.png");
  EXPECT_EQ(Bytes(read_rgb.image), ToArgb(rgb));

  RgbaPixels grey;
  grey.depth = PixelDepth::kArgb8;
  grey.width = 2;
  grey.height = 1;
  grey.channels = 2;  // grey and alpha
  // Two grey-alpha pixels: grey 10 at alpha 200, and grey 30 at alpha 0. Keeping hidden colour
  // lets 30 survive under alpha 0 so the grey filling all three colours shows.
  grey.bytes = {10, 200, 30, 0};
  WritePixels(dir / "grey.png", grey);
  ReadOptions keep;
  keep.keep_hidden_colour = true;
  EXPECT_EQ(Bytes(ReadImageFile(dir / "grey.png", keep).image),
            std::vector<unsigned char>({200, 10, 10, 10, 0, 30, 30, 30}));
}

TEST(ImageFile, FloatToPngIsStoredAtSixteenBits) {
  ScratchDir dir;
  preview::ArgbImage image(PixelDepth::kArgbFloat, 1, 1);
  // ARGB: alpha 1, red 0.5, green 2, blue -1. At 16 bits red becomes 0.5 * 65535 = 32767.5,
  // rounded to 32768, and green and blue clamp to 65535 and 0.
  const float pixel[] = {1.0f, 0.5f, 2.0f, -1.0f};
  std::memcpy(image.pixels.data(), pixel, sizeof pixel);
  WriteImageFile(dir / "f.png", image);
  const RgbaPixels back = ReadPixels(dir / "f.png", PixelDepth::kArgb16);
  EXPECT_EQ(std::vector<uint16_t>(back.data<uint16_t>(), back.data<uint16_t>() + 4),
            std::vector<uint16_t>({32768, 65535, 0, 65535}));
  auto in = OIIO::ImageInput::open(dir / "f.png");
  EXPECT_EQ(in->spec().format, OIIO::TypeDesc::UINT16);
}

// Returns the CliError's message, or "(no error)" if the read succeeds; other exception types pass
// through to the test.
std::string ReadError(const std::string& file) {
  try {
    ReadImageFile(file);
  } catch (const CliError& e) {
    return e.what();
  }
  return "(no error)";
}

TEST(ImageFile, ReadErrors) {
  ScratchDir dir;
  WritePixels(dir / "good.png", RandomPixels(PixelDepth::kArgb8, 16, 16, 3));
  {
    std::ifstream in(dir / "good.png", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    // The first half of a valid PNG, to make a file that ends early.
    std::ofstream(dir / "cut.png", std::ios::binary) << bytes.substr(0, bytes.size() / 2);
    std::ofstream(dir / "text.png", std::ios::binary) << "not an image at all";
  }
  RgbaPixels rgb = RandomPixels(PixelDepth::kArgb8, 4, 4, 3, 3);
  WritePixels(dir / "photo.bmp", rgb);
  // Stored as int16, a pixel type the reader is expected to refuse by name.
  WritePixels(dir / "signed.tif", RandomPixels(PixelDepth::kArgb8, 4, 4, 3), "int16");
  fs::create_directory(dir / "folder.png");
  // Found by fuzz_image_exr: an attribute declaring nearly 2 GB in a file of 60 bytes made
  // OpenEXR allocate the 2 GB (seconds of work, and out of memory under a sanitizer) before
  // finding the file short.
  const std::string exr_magic("\x76\x2f\x31\x01\x02\x00\x00\x00", 8);
  // A header whose size field, read as 1979711507 in the expected message, is followed by only 30
  // bytes; the reader must compare the two before any allocation.
  std::ofstream(dir / "huge_attribute.exr", std::ios::binary)
      << exr_magic << std::string("capDate\0string\0\x13\x00\x00\x76", 19) << std::string(30, 'x');
  // The same shape, with a size field the reader must report as -1.
  std::ofstream(dir / "negative_attribute.exr", std::ios::binary)
      << exr_magic << std::string("channels\0chlist\0\xff\xff\xff\xff", 20) << std::string(30, 'x');

  // Each expected message is a substring of the whole one, since some depend on the system's
  // wording.
  const struct {
    std::string file, message;
  } cases[] = {
      {dir / "missing.png", "cannot read " + (dir / "missing.png") + ": no such file"},
      {dir / "folder.png", "it is a directory"},
      {dir / "cut.png", "cannot read " + (dir / "cut.png") + ": "},
      {dir / "text.png", "cannot read " + (dir / "text.png") + ": "},
      {dir / "photo.bmp", "unsupported image format \"bmp\""},
      {dir / "signed.tif", "unsupported pixel type \"int16\""},
      {dir / "huge_attribute.exr",
       "damaged OpenEXR header (attribute \"capDate\" declares 1979711507 bytes, more than the file holds)"},
      {dir / "negative_attribute.exr", "damaged OpenEXR header (attribute \"channels\" declares -1 bytes"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string message = ReadError(c.file);
    EXPECT_NE(message.find(c.message), std::string::npos) << message;
    // Messages must fit on one line of the renderer's output.
    EXPECT_EQ(message.find('\n'), std::string::npos) << "one line";
  }
}

TEST(ImageFile, OutputChecksBeforeAnyWork) {
  ScratchDir dir;
  fs::create_directory(dir / "sub");
  std::ofstream(dir / "plainfile") << "x";
  // The format comes from the extension, matched regardless of case, as "out.TIFF" giving "tiff"
  // shows.
  EXPECT_EQ(CheckOutputFile(dir / "sub/out.exr"), "openexr");
  EXPECT_EQ(CheckOutputFile(dir / "out.TIFF"), "tiff");
  // Missing folders are the write's to create; the check creates nothing.
  EXPECT_EQ(CheckOutputFile(dir / "new/folders/out.png"), "png");
  EXPECT_FALSE(fs::exists(dir.path() / "new"));
  const struct {
    std::string file, message;
  } cases[] = {
      {dir / "out.bmp", "unsupported output format"},
      {dir / "out", "unsupported output format"},
      {dir / "plainfile/out.png", "is not a directory"},
      {dir / "plainfile/deeper/out.png", "plainfile is not a directory"},
      {dir / "sub", "it is a directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    try {
      CheckOutputFile(c.file);
      ADD_FAILURE() << "accepted";
    } catch (const CliError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
  EXPECT_EQ(dir.Entries(), std::vector<std::string>({"plainfile", "sub"})) << "the probe leaves nothing behind";
}

TEST(ImageFile, AFailedWriteLeavesNeitherAPartialFileNorATemporary) {
  ScratchDir dir;
  // A non-empty directory under the output name: the file is written beside it, and the
  // rename into place fails.
  fs::create_directories(dir / "out.png/keep");
  // An empty 4 by 4 image; its contents play no part, only the failed rename does.
  preview::ArgbImage image(PixelDepth::kArgb8, 4, 4);
  EXPECT_THROW(WriteImageFile(dir / "out.png", image), CliError);
  // The only entry is the directory that blocked the rename: no temporary file is left beside it.
  EXPECT_EQ(dir.Entries(), std::vector<std::string>({"out.png"}));
  EXPECT_TRUE(fs::is_directory(dir / "out.png/keep"));
}

TEST(ImageFile, AWriteReplacesAnExistingFileWhole) {
  ScratchDir dir;
  // A 64 by 64 file first, so a write that only overwrote in place would leave a larger file
  // behind.
  WritePixels(dir / "out.png", RandomPixels(PixelDepth::kArgb8, 64, 64, 1));
  preview::ArgbImage image(PixelDepth::kArgb8, 2, 2);
  WriteImageFile(dir / "out.png", image);
  const RgbaPixels back = ReadPixels(dir / "out.png", PixelDepth::kArgb8);
  EXPECT_EQ(back.width, 2);
  EXPECT_EQ(dir.Entries(), std::vector<std::string>({"out.png"}));
}

}  // namespace
}  // namespace smeartrace::cli

namespace smeartrace::cli {
namespace {

using namespace testing;

// A render that gives an opaque file transparency, or a grey file colour, cannot keep the
// file's channels: alpha, or red, green and blue, are added.
TEST(ImageFile, LayoutGrowsWhereTheRenderNeedsIt) {
  ScratchDir dir;
  const struct {
    const char* name;
    int channels;
    int pixel;     // which channel of pixel 0 the render changes (ARGB order)
    int value;
    std::vector<std::string> written;
  } cases[] = {
      {"rgb-gains-alpha.png", 3, 0, 200, {"R", "G", "B", "A"}},
      {"grey-gains-alpha.png", 1, 0, 200, {"Y", "A"}},
      {"grey-gains-colour.png", 1, 1, 9, {"R", "G", "B"}},
      {"grey-alpha-gains-colour.png", 2, 3, 9, {"R", "G", "B", "A"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The fixture is stored with this case's channel count: 3 for RGB, 1 for grey, 2 for grey with
    // alpha.
    WritePixels(dir / c.name, RandomPixels(PixelDepth::kArgb8, 3, 2, 4, c.channels));
    const ImageFile read = ReadImageFile(dir / c.name);
    preview::ArgbImage rendered = read.image;
    // Byte index in ARGB order: 0 is alpha, 1 red, 3 blue. Setting alpha on an opaque file needs
    // an alpha channel; setting one colour of a grey pixel makes it no longer grey.
    rendered.pixels[static_cast<size_t>(c.pixel)] = static_cast<unsigned char>(c.value);
    const std::string out = dir / (std::string("out-") + c.name);
    WriteImageFile(out, rendered, &read);
    auto in = OIIO::ImageInput::open(out);
    ASSERT_TRUE(in);
    // Grey that gains only alpha keeps one colour channel, "Y"; grey that gains colour is written
    // as full RGB.
    EXPECT_EQ(in->spec().channelnames, c.written);
    // Every value as rendered (grey is read back as filling red, green and blue).
    EXPECT_EQ(ReadImageFile(out).image.pixels, rendered.pixels);
  }
}

// Decoding sRGB into linear light and encoding it again gives every 8-bit value back, and every
// 16-bit value within one level (OpenImageIO's transfer functions are within about 1.4e-5 of the
// exact curve, finer than 8 bits but not than 16).
TEST(ImageFile, LinearLightRoundTripsEveryIntegerValue) {
  ScratchDir dir;
  for (const PixelDepth depth : {PixelDepth::kArgb8, PixelDepth::kArgb16}) {
    SCOPED_TRACE(depth == PixelDepth::kArgb8 ? "8 bits" : "16 bits");
    RgbaPixels ramp;
    ramp.depth = depth;
    ramp.width = 256;
    // 8 bits need one row of 256 values; 16 bits need 256 rows, one pixel for each of the 65536
    // values.
    ramp.height = depth == PixelDepth::kArgb8 ? 1 : 256;
    ramp.channels = 3;
    ramp.bytes.resize(static_cast<size_t>(ramp.width) * ramp.height * 3 * (depth == PixelDepth::kArgb8 ? 1 : 2));
    for (int i = 0; i < ramp.width * ramp.height; ++i) {
      for (int c = 0; c < 3; ++c) {
        if (depth == PixelDepth::kArgb8) ramp.data<uint8_t>()[3 * i + c] = static_cast<uint8_t>(i);
        if (depth == PixelDepth::kArgb16) ramp.data<uint16_t>()[3 * i + c] = static_cast<uint16_t>(i);
      }
    }
    WritePixels(dir / "ramp.png", ramp);
    ReadOptions linear;
    // A linear read hands over float pixels whatever the file's depth.
    linear.linear = true;
    const ImageFile read = ReadImageFile(dir / "ramp.png", linear);
    ASSERT_EQ(read.image.depth, PixelDepth::kArgbFloat);
    const float* argb = reinterpret_cast<const float*>(read.image.pixels.data());
    const double top = depth == PixelDepth::kArgb8 ? 255.0 : 65535.0;
    for (const int value : {1, 10, 200, 255}) {
      const double v = value / top;
      const double exact = v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
      // Red of pixel value, one float after alpha; the 2e-5 relative tolerance allows for the
      // library's transfer functions.
      EXPECT_NEAR(argb[4 * value + 1], exact, exact * 2e-5) << value;
    }
    // Every pixel counts as changed, so every value goes through the encoding.
    ImageFile unlike = read;
    // Float ARGB is 16 bytes a pixel, so this flips one bit of each pixel's alpha, making every
    // pixel of the source differ from the image written.
    for (size_t i = 0; i < unlike.image.pixels.size(); i += 16) unlike.image.pixels[i] ^= 1;
    WriteImageFile(dir / "back.png", read.image, &unlike);
    const RgbaPixels back = ReadPixels(dir / "back.png", depth);
    if (depth == PixelDepth::kArgb8) {
      EXPECT_EQ(back.bytes, ramp.bytes);
    } else {
      for (int i = 0; i < 256 * 256 * 3; ++i) {
        // 16-bit values may come back one level off, as the tolerance of the decoding allows.
        ASSERT_NEAR(back.data<uint16_t>()[i], ramp.data<uint16_t>()[i], 1) << "value " << i / 3;
      }
    }
  }
}

}  // namespace
}  // namespace smeartrace::cli
