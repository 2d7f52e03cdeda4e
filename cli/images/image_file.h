// Image files in and out through OpenImageIO: PNG, TIFF, DPX and JPEG at 8 and 16 bits (DPX at
// 10 and 12 too), TIFF and EXR in float. The pixel depth follows the file; colour reaches the
// module straight (unassociated), and the file's own values are kept beside it (its other
// channels and parts too), so what the effect leaves alone goes out as it came.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <OpenImageIO/imageio.h>

#include "argb_image.h"
#include "images/colour_space.h"
#include "images/extra_channels.h"
#include "images/frame_window.h"
#include "images/image_parts.h"
#include "resource_limits.h"

namespace smeartrace::cli {

// The file's pixels as stored: the channels the effect uses (colour and alpha), in the file's
// order and the colour's channel type.
struct StoredPixels {
  OIIO::TypeDesc type;
  std::vector<unsigned char> bytes;
  bool associated = false;  // colour premultiplied by an alpha channel (OpenEXR, some TIFF files)
};

struct ImageFile {
  preview::ArgbImage image;     // the data window's pixels as the module takes them
  std::string format;           // OpenImageIO's format name: "png", "tiff", "openexr", "dpx", "jpeg"
  // As the file described itself, for writing alike, with the channels the effect uses alone
  // (the others are in `extra`).
  OIIO::ImageSpec source_spec;
  StoredPixels stored;
  std::vector<int> roles;           // per used channel: 0 alpha, 1, 2, 3 red, green, blue (grey: 1)
  std::vector<ExtraChannel> extra;  // channels the effect does not use, as stored
  std::vector<KeptPart> parts;      // the file's other parts or pages, in the file's order
  size_t part_index = 0;            // the rendered part's place among them
  std::string part_label;           // how messages name the rendered part (when there are others)
  FrameWindow window;               // the data window in the frame the module is handed
  ColourSpace colour_space = ColourSpace::kSrgb;  // what the file holds
  std::string colour_tag;                         // the tag that said so, for messages
  bool linear = false;                            // read for a render in linear light
  size_t hidden_colour = 0;  // pixels whose colour under alpha 0 was handed over as 0
  // Pixels stored premultiplied with alpha 0 and colour other than 0 (light such as an additive
  // glow), by index, row by row.
  std::vector<size_t> light_at_zero_alpha;
};

struct ReadOptions {
  uint64_t max_pixels = ResourceLimits{}.max_pixels;
  // Hand colour under alpha 0 to the module as stored instead of as 0.
  bool keep_hidden_colour = false;
  // Render in linear light: the module gets 32-bit float, and encoded files are decoded with
  // their own transfer function (a file whose curve the renderer does not know is refused).
  bool linear = false;
  // The part (EXR) or page (TIFF) to render, by name or index; default: the first holding colour.
  std::optional<std::string> part;
};

// Reads every part (see ChooseColourPart for the one rendered). PNG and TIFF colour is passed on as stored (unassociated alpha); EXR colour
// and TIFF stored with associated alpha are divided by alpha. Without alpha the image is opaque.
// Grey images fill red, green and blue alike; channels other than colour and alpha are kept
// apart (see ChooseChannels). Throws CliError for a missing or unreadable file, an unsupported
// format or channel type, or an image or frame (the canvas of its windows) of more than
// `max_pixels` pixels (checked from the file's header, before the pixels are allocated).
ImageFile ReadImageFile(const std::filesystem::path& file, const ReadOptions& options);

// Whether OpenImageIO's format `format` is one the renderer reads and writes.
bool IsSupportedFormat(const std::string& format);
ImageFile ReadImageFile(const std::filesystem::path& file, uint64_t max_pixels = ResourceLimits{}.max_pixels);

// Fails early, before any work, when `file` could not be written: an extension that names no
// supported format, a directory in its place, a file where a folder on the way should be, or a
// folder the user cannot create files (or the missing folders) in. Returns the format name.
// Missing folders are not created here: the write creates them.
std::string CheckOutputFile(const std::filesystem::path& file);

// PNG files are written at a fast zlib level by default (lossless, somewhat larger), or at the
// level that gives the smallest files.
enum class PngCompression { kFast, kSmallest };

// The channels a file written from a source gains beyond the source's: alpha, when the render
// gave an opaque file transparency; red, green and blue, when it gave a grey file colour. A
// sequence decides them on its first frame and keeps them for every frame.
struct OutputChannels {
  bool alpha_added = false;
  bool colour_added = false;
};

struct WriteOptions {
  PngCompression png = PngCompression::kFast;
  std::optional<std::string> depth;        // the channel type, one of OutputDepthNames()
  std::optional<std::string> compression;  // EXR or TIFF compression as OpenImageIO names it ("dwaa:45")
  std::optional<OutputChannels> channels;  // decided already (a sequence's first frame); else from the render
  std::function<void(float)> progress;     // the write's progress, 0 to 1, on the writing thread
};

// What a write did that its user should hear of.
struct WriteNotes {
  // The render's values were sRGB-encoded (smeared as stored) and went into a float file:
  // decoded into linear light for an EXR, which every reader takes as linear; kept encoded, and
  // tagged so, in a float TIFF.
  bool encoded_decoded_for_exr = false;
  bool encoded_in_float_tiff = false;
  // The render's values were in a colour space that cannot be decoded into the linear light an
  // EXR holds: written as they are, with the source's tags.
  bool undecoded_in_exr = false;
  std::string encoding;  // the rendered values' space, for the messages above ("sRGB")
  std::vector<std::string> dropped_channels;  // the source's extra channels the format cannot hold
  std::vector<std::string> dropped_parts;     // the source's other parts or pages the output cannot hold
  // The render has transparency (or a grey file colour) the file does not hold: a JPEG holds no
  // alpha; a sequence keeps its first frame's channels.
  bool alpha_left_out = false;
  bool colour_left_out = false;
  OutputChannels channels;  // what this file gained
};

// The channels a file of `format` written from `source` gains for `image` (its render): alpha
// when an alpha value below full remains after conversion to `type`, colour when red, green and
// blue differ anywhere.
OutputChannels ChooseOutputChannels(const preview::ArgbImage& image, const ImageFile& source, OIIO::TypeDesc type);

// The channel type a write of `image` from `source` to `file` with `options` uses.
OIIO::TypeDesc WrittenChannelType(const std::filesystem::path& file, const preview::ArgbImage& image,
                                  const ImageFile* source, const WriteOptions& options);

// The warnings for `notes`, each one line without the "smeartrace: warning: " prefix; `input`
// and `output` name the files (or patterns) in them.
std::vector<std::string> WriteWarnings(const WriteNotes& notes, const std::string& input, const std::string& output);

// Writes beside `file` and renames it into place, so a failure never leaves a partial file under
// the output name. The format follows the extension; EXR colour is premultiplied on the way out.
// With `source`, the file read for this render (`image` is then the module's output for it):
// - the channel type is the source's where the format holds it (else see OutputChannelType);
// - the source's channel layout is kept (grey, grey and alpha, RGB, RGBA) unless the render
//   gave a file without alpha some transparency (alpha is added) or grey some colour (RGB);
// - where the module left a pixel as it was handed over, the file gets the source's stored
//   value (converted to the channel type written), provided layout, alpha association and colour
//   space are the source's own;
// - the source's metadata and its data and display windows are kept, "Software" names this
//   program, the colour space is tagged;
// - the source's extra channels follow, byte for byte, where the format keeps named channels;
// - the source's other parts or pages, byte for byte, where the format keeps them (KeepsParts);
// - after a render in linear light, integer files are encoded back to sRGB;
// - an EXR holds linear light (OpenImageIO and OpenEXR's tools take every EXR as linear):
//   values smeared encoded are decoded on the way out, when their curve is known;
// - integer channels go into an EXR as half unless `options.depth` says otherwise; a DPX keeps
//   a DPX source's bits per sample (10, 12) and takes 10 bits from float.
// Without `source`: RGBA (RGB for JPEG) at the image's depth (16 bits for a float image written
// as PNG).
// Missing folders on the way to `file` are created.
WriteNotes WriteImageFile(const std::filesystem::path& file, const preview::ArgbImage& image,
                    const ImageFile* source = nullptr, const WriteOptions& options = {});

// How many of the source's pixels with light at zero alpha the render changed: that light is not
// in the output (the effect carries colour only under alpha).
size_t LostLightAtZeroAlpha(const ImageFile& source, const preview::ArgbImage& rendered);

}  // namespace smeartrace::cli
