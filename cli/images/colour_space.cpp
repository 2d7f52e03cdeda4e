// One colour configuration for the process (OpenImageIO's own, or $OCIO's when set); each
// processor is made once, on first use, and shared by every thread, as it holds no state of its
// own. OpenImageIO's built-in configuration knows "linear", "sRGB", "Rec709" and "GammaX.Y".
#include "colour_space.h"

#include <cmath>
#include <algorithm>
#include <map>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include <OpenImageIO/color.h>
#include <OpenImageIO/strutil.h>

#include "cli_error.h"

namespace smeartrace::cli {
namespace {

// The transfer prefixes of the ASWF Color Interop Forum's identifiers, the tag EXR files carry
// for their colour space ("lin_ap1_scene", "srgb_rec709_scene", "g22_rec709_scene", ...).
struct Prefix {
  const char* text;
  ColourSpace space;
};
constexpr Prefix kPrefixes[] = {{"lin_", ColourSpace::kLinear},   {"srgb_", ColourSpace::kSrgb},
                                {"g18_", ColourSpace::kGamma18},  {"g22_", ColourSpace::kGamma22},
                                {"g24_", ColourSpace::kGamma24},  {"g26_", ColourSpace::kGamma26}};

const char* InteropPrefix(ColourSpace space) {
  for (const Prefix& p : kPrefixes) {
    if (p.space == space) return p.text;
  }
  return nullptr;  // Rec709's curve has no prefix of its own; kOther none
}

ColourSpace GammaSpace(float gamma) {
  const long tenths = std::lround(gamma * 10.0f);
  switch (tenths) {
    case 10: return ColourSpace::kLinear;
    case 18: return ColourSpace::kGamma18;
    case 22: return ColourSpace::kGamma22;
    case 24: return ColourSpace::kGamma24;
    case 26: return ColourSpace::kGamma26;
    default: return ColourSpace::kOther;
  }
}

OIIO::ColorProcessorHandle Processor(ColourSpace from, ColourSpace to) {
  static OIIO::ColorConfig config;
  static std::mutex mutex;
  static std::map<std::pair<ColourSpace, ColourSpace>, OIIO::ColorProcessorHandle> made;
  std::lock_guard lock(mutex);
  OIIO::ColorProcessorHandle& processor = made[{from, to}];
  if (!processor) processor = config.createColorProcessor(ColourSpaceName(from), ColourSpaceName(to));
  if (!processor) {
    throw CliError(std::string("cannot convert colour from ") + ColourSpaceName(from) + " to " +
                   ColourSpaceName(to) + ": " + config.geterror());
  }
  return processor;
}

// Frames below this many pixels are converted on the calling thread: a thread's start costs
// more than their conversion.
constexpr int64_t kPixelsPerBand = 1 << 18;

// Red, green, blue and white (D65) as x, y pairs: Rec. 709, the primaries of sRGB too.
constexpr float kRec709[8] = {0.64f, 0.33f, 0.30f, 0.60f, 0.15f, 0.06f, 0.3127f, 0.3290f};

}  // namespace

const char* ColourSpaceName(ColourSpace space) {
  switch (space) {
    case ColourSpace::kSrgb: return "sRGB";
    case ColourSpace::kLinear: return "linear";
    case ColourSpace::kRec709: return "Rec709";
    case ColourSpace::kGamma18: return "Gamma1.8";
    case ColourSpace::kGamma22: return "Gamma2.2";
    case ColourSpace::kGamma24: return "Gamma2.4";
    case ColourSpace::kGamma26: return "Gamma2.6";
    case ColourSpace::kOther: break;
  }
  return "other";
}

ColourSpace FileColourSpace(const OIIO::ImageSpec& spec, std::string* what) {
  if (what) what->clear();
  const std::string interop = spec.get_string_attribute("colorInteropID");
  if (!interop.empty()) {
    if (what) *what = "colorInteropID \"" + interop + "\"";
    for (const Prefix& p : kPrefixes) {
      if (OIIO::Strutil::istarts_with(interop, p.text)) return p.space;
    }
    return ColourSpace::kOther;
  }
  const std::string named = spec.get_string_attribute("oiio:ColorSpace");
  if (!named.empty()) {
    if (what) *what = "colour space \"" + named + "\"";
    if (OIIO::Strutil::iequals(named, "linear")) return ColourSpace::kLinear;
    if (OIIO::Strutil::iequals(named, "sRGB")) return ColourSpace::kSrgb;
    if (OIIO::Strutil::iequals(named, "Rec709")) return ColourSpace::kRec709;
    if (OIIO::Strutil::iequals(named, "GammaCorrected")) return GammaSpace(spec.get_float_attribute("oiio:Gamma", 0.0f));
    if (OIIO::Strutil::istarts_with(named, "Gamma")) {
      return GammaSpace(OIIO::Strutil::stof(std::string_view(named).substr(5)));
    }
    return ColourSpace::kOther;
  }
  return spec.format.is_floating_point() ? ColourSpace::kLinear : ColourSpace::kSrgb;
}

void ConvertColour(preview::ArgbImage& image, ColourSpace from, ColourSpace to) {
  if (from == to) return;
  if (from == ColourSpace::kOther || to == ColourSpace::kOther) {
    throw CliError("cannot convert colour of a space this program does not know");
  }
  if (image.depth != PixelDepth::kArgbFloat) throw CliError("colour conversion needs a float image");
  constexpr OIIO::stride_t kChannel = sizeof(float);
  const OIIO::ColorProcessorHandle processor = Processor(from, to);
  // Bands of rows on every core: the processor holds no state, and a large frame's conversion
  // would otherwise take one core seconds. Red, green and blue are the three channels after
  // alpha in each pixel.
  const auto band = [&](int32_t first, int32_t rows) {
    if (rows <= 0) return;
    processor->apply(reinterpret_cast<float*>(image.row(first)) + 1, image.width, rows, 3, kChannel, 4 * kChannel,
                     image.stride());
  };
  const int32_t bands = static_cast<int32_t>(
      std::clamp<int64_t>(int64_t{image.width} * image.height / kPixelsPerBand, 1, std::max(1u, std::thread::hardware_concurrency())));
  std::vector<std::jthread> workers;
  for (int32_t b = 1; b < bands; ++b) {
    const int32_t first = image.height * b / bands, last = image.height * (b + 1) / bands;
    workers.emplace_back(band, first, last - first);
  }
  band(0, image.height / bands);
}

void TagColourSpace(OIIO::ImageSpec& spec, const std::string& format, ColourSpace space,
                    const OIIO::ImageSpec* source) {
  if (space != ColourSpace::kOther) {
    spec.attribute("oiio:ColorSpace", ColourSpaceName(space));
  } else if (source && !source->get_string_attribute("oiio:ColorSpace").empty()) {
    spec.attribute("oiio:ColorSpace", source->get_string_attribute("oiio:ColorSpace"));
  }
  if (format != "openexr") return;
  const OIIO::ParamValue* primaries = source ? source->find_attribute("chromaticities") : nullptr;
  const std::string source_id = source ? source->get_string_attribute("colorInteropID") : "";
  const bool rec709 = !primaries || (primaries->type() == OIIO::TypeDesc(OIIO::TypeDesc::FLOAT, 8) &&
                                     std::equal(kRec709, kRec709 + 8, static_cast<const float*>(primaries->data())));
  if (primaries) {
    spec.attribute("chromaticities", primaries->type(), primaries->data());
  } else {
    spec.attribute("chromaticities", OIIO::TypeDesc(OIIO::TypeDesc::FLOAT, 8), kRec709);
  }
  const ColourSpace source_space = source ? FileColourSpace(*source) : space;
  std::string id;
  if (!source_id.empty() && (space == source_space || space == ColourSpace::kOther)) {
    id = source_id;
  } else if (const char* prefix = InteropPrefix(space)) {
    if (!source_id.empty()) {
      // The same primaries and scene or display reference, the new curve's prefix.
      const size_t cut = source_id.find('_');
      if (cut != std::string::npos) id = prefix + source_id.substr(cut + 1);
    } else if (rec709) {
      id = std::string(prefix) + "rec709_scene";
    }
  }
  if (!id.empty()) {
    spec.attribute("colorInteropID", id);
  } else {
    spec.erase_attribute("colorInteropID");
  }
}

}  // namespace smeartrace::cli
