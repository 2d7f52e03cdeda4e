// The channel type of an output file: chosen with -d (uint8, uint16, half, float, the names
// oiiotool takes), or else the input file's own type where the output format holds it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <OpenImageIO/imageio.h>

namespace smeartrace::cli {

// The names -d takes.
const std::vector<std::string>& OutputDepthNames();

// The name -d takes that a value it refuses most likely means ("16" -> "uint16", "f32" ->
// "float"); nothing when it looks like none.
std::optional<std::string> NearestDepthName(const std::string& given);

// Throws a usage CliError when `format` (OpenImageIO's name) cannot hold `depth`, naming the
// depths it can hold.
void CheckOutputDepth(const std::string& file, const std::string& format, const std::string& depth);

// The type written: `depth` when given; else `source` when `format` holds it; else the nearest
// the format holds (PNG and DPX: 16 bits for float; JPEG: 8 bits; OpenEXR: half for integers;
// TIFF: float for double).
OIIO::TypeDesc OutputChannelType(const std::string& format, const std::optional<std::string>& depth,
                                 OIIO::TypeDesc source);

}  // namespace smeartrace::cli
