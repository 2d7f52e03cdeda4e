// The README's overlay picture is the overlay as it draws now: the demo path's primitives match
// the checked-in description, and rasterising them again gives the checked-in picture.
// docs/make-pictures.sh writes both anew.
#include "overlay_picture.h"

#include <OpenImageIO/imageio.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace smeartrace::ofx::picture {
namespace {

TEST(OverlayPicture, PrimitivesMatchTheCheckedInDescription) {
  std::ifstream file(SMEARTRACE_OVERLAY_DESCRIPTION, std::ios::binary);
  ASSERT_TRUE(file) << SMEARTRACE_OVERLAY_DESCRIPTION;
  std::stringstream text;
  text << file.rdbuf();
  EXPECT_EQ(Describe(DemoPrimitives()), text.str())
      << "the overlay draws differently from the README's picture: run docs/make-pictures.sh";
}

TEST(OverlayPicture, CheckedInPictureIsTheRasterisedOverlay) {
  auto in = OIIO::ImageInput::open(SMEARTRACE_OVERLAY_PICTURE);
  ASSERT_TRUE(in) << SMEARTRACE_OVERLAY_PICTURE;
  const OIIO::ImageSpec& spec = in->spec();
  const RgbPicture want = DemoOverlayPicture();
  ASSERT_EQ(spec.width, want.width);
  ASSERT_EQ(spec.height, want.height);
  ASSERT_EQ(spec.nchannels, 3);
  std::vector<unsigned char> got(want.rgb.size());
  ASSERT_TRUE(in->read_image(0, 0, 0, 3, OIIO::TypeDesc::UINT8, got.data()));
  // One level of slack for a different maths library's last bit in the marks' sines and cosines.
  int worst = 0;
  size_t at = 0;
  for (size_t i = 0; i < got.size(); ++i) {
    const int d = std::abs(int(got[i]) - int(want.rgb[i]));
    if (d > worst) worst = d, at = i;
  }
  EXPECT_LE(worst, 1) << "pixel " << (at / 3) % want.width << "," << (at / 3) / want.width
                      << ": run docs/make-pictures.sh";
}

}  // namespace
}  // namespace smeartrace::ofx::picture
