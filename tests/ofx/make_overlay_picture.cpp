// Writes the README's picture of the OpenFX overlay and the description of its primitives that
// the picture test holds it to. Usage: ofx_overlay_picture PICTURE.png DESCRIPTION.txt
#include <OpenImageIO/imageio.h>

#include <cstdio>
#include <fstream>

#include "overlay_picture.h"

int main(int argc, char** argv) {
  using namespace smeartrace::ofx::picture;
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s PICTURE.png DESCRIPTION.txt\n", argv[0]);
    return 2;
  }
  const RgbPicture picture = DemoOverlayPicture();
  auto out = OIIO::ImageOutput::create(argv[1]);
  const OIIO::ImageSpec spec(picture.width, picture.height, 3, OIIO::TypeDesc::UINT8);
  if (!out || !out->open(argv[1], spec) || !out->write_image(OIIO::TypeDesc::UINT8, picture.rgb.data()) ||
      !out->close()) {
    std::fprintf(stderr, "cannot write %s\n", argv[1]);
    return 1;
  }
  std::ofstream text(argv[2], std::ios::binary);
  text << Describe(DemoPrimitives());
  if (!text) {
    std::fprintf(stderr, "cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
