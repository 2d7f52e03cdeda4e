// One colour configuration for the process (OpenImageIO's own, or $OCIO's when set); the two
// processors are made once and shared by every thread, as they hold no state of their own.
#include "colour_space.h"

#include <OpenImageIO/color.h>
#include <OpenImageIO/strutil.h>

#include "cli_error.h"

namespace smeartrace::cli {
namespace {

// The colour interop identifiers of the ASWF Color Interop Forum, the tag EXR files carry for
// their colour space.
constexpr const char* kLinearInteropId = "lin_rec709_scene";
constexpr const char* kSrgbInteropId = "srgb_rec709_scene";

OIIO::ColorProcessorHandle Processor(ColourSpace from, ColourSpace to) {
  static OIIO::ColorConfig config;
  static const OIIO::ColorProcessorHandle decode = config.createColorProcessor("sRGB", "linear");
  static const OIIO::ColorProcessorHandle encode = config.createColorProcessor("linear", "sRGB");
  const OIIO::ColorProcessorHandle& processor = from == ColourSpace::kSrgb ? decode : encode;
  (void)to;
  if (!processor) {
    throw CliError(std::string("cannot convert colour from ") + ColourSpaceName(from) + " to " +
                   ColourSpaceName(to) + ": " + config.geterror());
  }
  return processor;
}

}  // namespace

const char* ColourSpaceName(ColourSpace space) { return space == ColourSpace::kSrgb ? "sRGB" : "linear"; }

ColourSpace FileColourSpace(const OIIO::ImageSpec& spec) {
  const std::string interop = spec.get_string_attribute("colorInteropID");
  if (OIIO::Strutil::istarts_with(interop, "lin_")) return ColourSpace::kLinear;
  if (OIIO::Strutil::istarts_with(interop, "srgb_")) return ColourSpace::kSrgb;
  const std::string named = spec.get_string_attribute("oiio:ColorSpace");
  if (OIIO::Strutil::iequals(named, "linear")) return ColourSpace::kLinear;
  if (OIIO::Strutil::iequals(named, "sRGB")) return ColourSpace::kSrgb;
  return spec.format.is_floating_point() ? ColourSpace::kLinear : ColourSpace::kSrgb;
}

void ConvertColour(preview::ArgbImage& image, ColourSpace from, ColourSpace to) {
  if (from == to) return;
  if (image.depth != PixelDepth::kArgbFloat) throw CliError("colour conversion needs a float image");
  constexpr OIIO::stride_t kChannel = sizeof(float);
  // Red, green and blue are the three channels after alpha in each pixel.
  Processor(from, to)->apply(reinterpret_cast<float*>(image.pixels.data()) + 1, image.width, image.height, 3,
                             kChannel, 4 * kChannel, image.stride());
}

void TagColourSpace(OIIO::ImageSpec& spec, const std::string& format, ColourSpace space) {
  spec.attribute("oiio:ColorSpace", ColourSpaceName(space));
  if (format != "openexr") return;
  spec.attribute("colorInteropID", space == ColourSpace::kLinear ? kLinearInteropId : kSrgbInteropId);
  // Red, green, blue and white (D65) as x, y pairs: Rec. 709, the primaries of sRGB too.
  static const float kRec709[8] = {0.64f, 0.33f, 0.30f, 0.60f, 0.15f, 0.06f, 0.3127f, 0.3290f};
  spec.attribute("chromaticities", OIIO::TypeDesc(OIIO::TypeDesc::FLOAT, 8), kRec709);
}

}  // namespace smeartrace::cli
