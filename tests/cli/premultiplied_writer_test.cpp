// The renderer's premultiplied integer writers round as the engine's one rule does
// (premultiplication.h), so a premultiplied 16-bit TIFF agrees with the OpenFX plug-in's output.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "cli_test_support.h"
#include "images/image_file.h"

namespace smeartrace::cli {
namespace {

using testing::ReadPixels;
using testing::RgbaPixels;
using testing::ScratchDir;
using testing::WritePixels;

TEST(PremultipliedWriter, SixteenBitTiffRoundsTheExactProduct) {
  ScratchDir dir;
  RgbaPixels p;
  p.depth = PixelDepth::kArgb16;
  p.width = 2;
  p.height = 1;
  p.bytes.resize(2 * 4 * 2);
  const uint16_t stored[] = {1000, 2000, 3000, 65535, 10, 20, 30, 40};
  std::memcpy(p.bytes.data(), stored, sizeof stored);
  WritePixels(dir / "assoc.tif", p, "", /*associated_alpha=*/true);
  const ImageFile read = ReadImageFile(dir / "assoc.tif");
  preview::ArgbImage rendered = read.image;
  // Pixel 0 as a render left it, straight: 44240 × 48595 / 65535 = 32804.498…
  const uint16_t changed[] = {48595, 44240, 65535, 0};
  std::memcpy(rendered.pixels.data(), changed, sizeof changed);
  WriteImageFile(dir / "out.tif", rendered, &read);
  const RgbaPixels out = ReadPixels(dir / "out.tif", PixelDepth::kArgb16);
  const uint16_t* v = out.data<uint16_t>();
  EXPECT_EQ(v[0], 32804);
  EXPECT_EQ(v[1], 48595);
  EXPECT_EQ(v[2], 0);
  EXPECT_EQ(v[3], 48595);
  // Pixel 1 untouched: as stored.
  EXPECT_EQ(v[4], 10);
  EXPECT_EQ(v[7], 40);
}

}  // namespace
}  // namespace smeartrace::cli
