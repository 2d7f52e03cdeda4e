// Image files in and out through OpenImageIO: PNG and TIFF at 8 and 16 bits, TIFF and EXR in
// float. The pixel depth follows the file; colour reaches the module straight (unassociated).
#pragma once

#include <filesystem>
#include <string>

#include <OpenImageIO/imageio.h>

#include "argb_image.h"
#include "resource_limits.h"

namespace smeartrace::cli {

struct ImageFile {
  ArgbImage image;
  std::string format;          // OpenImageIO's format name: "png", "tiff" or "openexr"
  OIIO::ImageSpec source_spec;  // as the file described itself, for writing alike
};

// Reads subimage 0. PNG and TIFF colour is passed on as stored (unassociated alpha); EXR colour
// and TIFF stored with associated alpha are divided by alpha. Without alpha the image is opaque.
// Grey images fill red, green and blue alike. Throws CliError for a missing or unreadable file,
// an unsupported format or channel type, or an image of more than `max_pixels` pixels (checked
// from the file's header, before the pixels are allocated).
ImageFile ReadImageFile(const std::filesystem::path& file, uint64_t max_pixels = ResourceLimits{}.max_pixels);

// Fails early, before any work, when `file` could not be written: an extension that names no
// supported format, a missing directory, a directory in its place, or a directory the user
// cannot create files in. Returns the format name.
std::string CheckOutputFile(const std::filesystem::path& file);

// Writes RGBA beside `file` and renames it into place, so a failure never leaves a partial file
// under the output name. The format follows the extension; the channel type follows the image's
// depth (PNG stores a float image at 16 bits). EXR colour is premultiplied on the way out.
// `source` (optional) gives metadata and, for a same-format write, the half-float EXR type.
// PNG files are written at a fast zlib level by default (lossless, somewhat larger), or at the
// level that gives the smallest files.
enum class PngCompression { kFast, kSmallest };
void WriteImageFile(const std::filesystem::path& file, const ArgbImage& image, const ImageFile* source = nullptr,
                    PngCompression png = PngCompression::kFast);

}  // namespace smeartrace::cli
