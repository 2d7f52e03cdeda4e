// The colour encodings the renderer knows a file to hold (linear light, sRGB, Rec. 709 and pure
// gamma curves), how a file says which it holds, the conversion between them through
// OpenImageIO's colour management (so that --linear blurs light rather than encoded values), and
// the tags an output gets: the file's own primaries and interop ID kept, as the smear converts
// no colours.
#pragma once

#include <string>

#include <OpenImageIO/imageio.h>

#include "argb_image.h"

namespace smeartrace::cli {

// A transfer function. kOther: a tag the renderer cannot decode (a log curve, "data", an OCIO
// space): such values are smeared and written as stored, never converted.
enum class ColourSpace { kSrgb, kLinear, kRec709, kGamma18, kGamma22, kGamma24, kGamma26, kOther };

// OpenImageIO's name for the space ("sRGB", "linear", "Rec709", "Gamma2.2"; "other").
const char* ColourSpaceName(ColourSpace space);

// What a file's pixels hold: its "colorInteropID" tag when it has one (its transfer prefix:
// lin_, srgb_, g18_, g22_, g24_, g26_; any other ID is kOther), else OpenImageIO's
// "oiio:ColorSpace" (linear, sRGB, Rec709, GammaX.Y, or a PNG's "GammaCorrected" with its
// "oiio:Gamma"; another name is kOther), else sRGB for integer channels and linear light for
// float ones. `what` receives the tag's text for messages ("" when nothing was said).
ColourSpace FileColourSpace(const OIIO::ImageSpec& spec, std::string* what = nullptr);

// Converts red, green and blue of a float image in place (alpha is left alone, colour is
// straight). Nothing happens when the spaces are the same; kOther cannot be converted (throws).
void ConvertColour(preview::ArgbImage& image, ColourSpace from, ColourSpace to);

// Tags a spec about to be written with the space its pixels hold. Every format gets
// "oiio:ColorSpace" (kOther keeps the source's). OpenEXR, whose writer keeps no such attribute,
// gets "chromaticities" and "colorInteropID": the source's primaries and white point as they
// came (the smear does not convert colours); the source's interop ID when the space is the
// source's, or the same ID with the new transfer prefix when it changed (srgb_ap1_scene decoded
// is lin_ap1_scene); with neither tag on the source, the Rec. 709 primaries (shared by sRGB) and
// the ID of the space. OpenImageIO's EXR reader reports every EXR as "Linear" whatever these
// say, so the writer gives EXR files linear light where it can (see WriteImageFile).
void TagColourSpace(OIIO::ImageSpec& spec, const std::string& format, ColourSpace space,
                    const OIIO::ImageSpec* source = nullptr);

}  // namespace smeartrace::cli
