// The renderer's image loading on damaged files: the bytes are written under the extension this
// target was built for (SMEARTRACE_FUZZ_EXTENSION: .png, .tif or .exr) and read as the renderer
// reads an input. Any bytes give an image of the size the file declares or a one-line error.
#include <cstdint>
#include <cstdlib>

#include <OpenImageIO/imageio.h>

#include "cli_error.h"
#include "images/image_file.h"
#include "scratch_file.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // One thread: OpenImageIO's pool would only add noise to each run.
  OIIO::attribute("threads", 1);
  OIIO::attribute("exr_threads", -1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace smeartrace;
  // A small limit keeps each run short; the limit itself is what is checked before allocating.
  constexpr uint64_t kMaxPixels = 1 << 20;
  try {
    const cli::ImageFile file =
        cli::ReadImageFile(fuzz::WriteScratchFile(data, size, SMEARTRACE_FUZZ_EXTENSION), kMaxPixels);
    const preview::ArgbImage& image = file.image;
    const size_t expected = static_cast<size_t>(image.stride()) * static_cast<size_t>(image.height);
    if (image.width <= 0 || image.height <= 0 || image.pixels.size() != expected ||
        static_cast<uint64_t>(image.width) * static_cast<uint64_t>(image.height) > kMaxPixels)
      std::abort();
  } catch (const cli::CliError&) {
  }
  OIIO::geterror();  // a failed read leaves a message behind per thread
  return 0;
}
