// The two colour encodings the renderer knows a file to hold (sRGB-encoded or linear light),
// how a file says which it holds, and the conversion between them through OpenImageIO's colour
// management, so that --linear blurs light rather than encoded values.
#pragma once

#include <string>

#include <OpenImageIO/imageio.h>

#include "argb_image.h"

namespace smeartrace::cli {

enum class ColourSpace { kSrgb, kLinear };

// OpenImageIO's name for the space ("sRGB", "linear").
const char* ColourSpaceName(ColourSpace space);

// What a file's pixels hold: its "colorInteropID" tag when it has one (what this program writes
// into EXR files), else OpenImageIO's "oiio:ColorSpace" when it names sRGB or linear, else sRGB
// for integer channels and linear light for float ones.
ColourSpace FileColourSpace(const OIIO::ImageSpec& spec);

// Converts red, green and blue of a float image in place (alpha is left alone, colour is
// straight). Nothing happens when the spaces are the same.
void ConvertColour(preview::ArgbImage& image, ColourSpace from, ColourSpace to);

// Tags a spec about to be written with the space its pixels hold: "oiio:ColorSpace" for every
// format, and for OpenEXR, whose writer keeps no such attribute, the "colorInteropID" string
// and the Rec. 709 primaries (shared by sRGB) as "chromaticities". OpenImageIO's EXR reader
// reports every EXR as "Linear" whatever these say (only a header attribute of that very name,
// which its writer refuses to store, would change it), so the writer gives EXR files linear
// light alone (see WriteImageFile).
void TagColourSpace(OIIO::ImageSpec& spec, const std::string& format, ColourSpace space);

}  // namespace smeartrace::cli
