// The compression of EXR and TIFF output (--compression), in OpenImageIO's names: checked
// against what each format offers before any work, so a misspelt method never reaches a writer
// that would quietly fall back to its default.
#pragma once

#include <string>

namespace smeartrace::cli {

// Throws a usage CliError when `given` is not a method `format` (OpenImageIO's name) offers:
// EXR none, rle, zips, zip, piz, pxr24, b44, b44a, dwaa, dwab (zip and zips with a zlib level,
// "zip:6"; dwaa and dwab with a quality level, "dwaa:45"); TIFF none, lzw, zip, packbits; other
// formats none (PNG has --png-compression).
void CheckCompression(const std::string& file, const std::string& format, const std::string& given);

// The methods of `format`, for help and messages ("none, rle, ...").
std::string CompressionMethods(const std::string& format);

}  // namespace smeartrace::cli
