// The options' help text says what each one changes in the file, in the user's terms.
#include "pixel_options.h"

#include "images/output_depth.h"

namespace smeartrace::cli {

// Binds each option to a field of `options`, which CLI11 fills when the command line is parsed.
void AddPixelOptions(CLI::App& render, PixelOptions& options) {
  render.add_flag("--keep-hidden-colour", options.keep_hidden_colour,
                  "Hand the colour stored under alpha 0 to the effect as it is (by default it is handed over "
                  "as 0, as from premultiplied pixels, so it cannot smear into a visible halo)");
  render.add_flag("--linear", options.linear,
                  "Render in linear light: sRGB-encoded 8 and 16-bit input is decoded before the effect (which "
                  "then runs in float) and integer output encoded again after it");
  // IsMember takes only the exact names, so "16" is refused here; this check does not know the
  // output format, so whether the format holds the depth is not tested here.
  render.add_option("-d,--depth", options.depth,
                    "Output channel type: uint8 (all), uint16 (PNG, TIFF, DPX), half, float (TIFF, EXR); default: "
                    "the input's, where the output format holds it (integers into EXR: half)")
      ->check(CLI::IsMember(OutputDepthNames()));
  render.add_option("--part", options.part,
                    "The part of a multi-part EXR (by name or index) or the page of a TIFF to render; default: "
                    "the first holding colour (R, G, B or Y). The others are written unchanged");
  // The text is stored as given, with no check against the names listed in the help.
  render.add_option("--compression", options.compression,
                    "EXR output: none, rle, zips[:LEVEL], zip[:LEVEL], piz, pxr24, b44, b44a, dwaa[:LEVEL], "
                    "dwab[:LEVEL]; TIFF: none, lzw, zip, packbits (default: the input's in its own format, else "
                    "zip:1 for EXR and the library's for TIFF)");
}

}  // namespace smeartrace::cli
