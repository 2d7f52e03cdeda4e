// OpenImageIO reads every channel in the file's own type, kept as stored; the copy into the
// module's ARGB layout picks red, green, blue and alpha out of it. Alpha association is handled
// here and nowhere else: PNG and TIFF are read and written with OpenImageIO's unassociated-alpha
// option so that integer values reach the module exactly as stored. Every change of channel type
// goes through OpenImageIO's own conversion, as oiiotool's -d does.
#include "image_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <cstdio>

#include <OpenImageIO/strutil.h>

#include "cli_error.h"
#include "hosting/pixel_handover.h"
#include "files/interrupt_cleanup.h"
#include "images/exr_header_check.h"
#include "images/output_depth.h"
#include "premultiplication.h"
#include "program_version.h"

namespace smeartrace::cli {
namespace fs = std::filesystem;
namespace {

std::string FirstLine(std::string text) {
  text = text.substr(0, text.find('\n'));
  return text.empty() ? "unknown error" : text;
}

OIIO::TypeDesc ChannelType(PixelDepth depth) {
  switch (depth) {
    case PixelDepth::kArgb8: return OIIO::TypeDesc::UINT8;
    case PixelDepth::kArgb16: return OIIO::TypeDesc::UINT16;
    case PixelDepth::kArgbFloat: break;
  }
  return OIIO::TypeDesc::FLOAT;
}

bool IsSupportedFormat(const std::string& format) {
  return format == "png" || format == "tiff" || format == "openexr";
}

// Which of the stored channels (the used ones, packed) become red, green, blue and alpha (-1:
// none, the image is opaque).
struct ChannelMap {
  std::array<int, 3> rgb{0, 0, 0};
  int alpha = -1;
};

ChannelMap PackedMap(const ChannelChoice& choice) {
  const auto packed = [&](int c) {
    return static_cast<int>(std::find(choice.used.begin(), choice.used.end(), c) - choice.used.begin());
  };
  ChannelMap map;
  for (int i = 0; i < 3; ++i) map.rgb[static_cast<size_t>(i)] = packed(choice.rgb[i]);
  map.alpha = choice.alpha >= 0 ? packed(choice.alpha) : -1;
  return map;
}

// The file's spec with the used channels alone, in `type`: what the writer keeps the layout of.
OIIO::ImageSpec UsedChannelsSpec(const OIIO::ImageSpec& spec, const ChannelChoice& choice, OIIO::TypeDesc type) {
  OIIO::ImageSpec used = spec;
  used.nchannels = static_cast<int>(choice.used.size());
  used.channelnames.clear();
  for (int c : choice.used) used.channelnames.push_back(spec.channelnames[static_cast<size_t>(c)]);
  used.channelformats.clear();
  used.format = type;
  used.alpha_channel = PackedMap(choice).alpha;
  used.z_channel = -1;
  return used;
}

template <class T>
void CopyToArgb(const T* source, int channels, const ChannelMap& map, T opaque, preview::ArgbImage& image) {
  for (int32_t y = 0; y < image.height; ++y) {
    T* out = reinterpret_cast<T*>(image.row(y));
    for (int32_t x = 0; x < image.width; ++x, source += channels, out += 4) {
      out[0] = map.alpha >= 0 ? source[map.alpha] : opaque;
      out[1] = source[map.rgb[0]];
      out[2] = source[map.rgb[1]];
      out[3] = source[map.rgb[2]];
    }
  }
}

// Premultiplied to straight colour, rounded as every caller of the engine rounds it. Where
// alpha is zero the colour cannot be recovered and is kept as stored.
template <class T>
void Unpremultiply(preview::ArgbImage& image) {
  for (int32_t y = 0; y < image.height; ++y) {
    T* p = reinterpret_cast<T*>(image.row(y));
    for (int32_t x = 0; x < image.width; ++x, p += 4) smeartrace::Unpremultiply(p);
  }
}

template <class F>
auto ByDepth(PixelDepth depth, F&& f) {
  switch (depth) {
    case PixelDepth::kArgb8: return f(uint8_t{});
    case PixelDepth::kArgb16: return f(uint16_t{});
    case PixelDepth::kArgbFloat: break;
  }
  return f(float{});
}

// OpenImageIO's conversion between channel types (rounding and clamping as oiiotool's), in
// pieces, as it counts values in an int.
void ConvertValues(OIIO::TypeDesc from, const void* source, OIIO::TypeDesc to, void* target, size_t values) {
  constexpr size_t kPiece = size_t{1} << 24;
  const auto* in = static_cast<const unsigned char*>(source);
  auto* out = static_cast<unsigned char*>(target);
  for (size_t done = 0; done < values;) {
    const size_t n = std::min(kPiece, values - done);
    OIIO::convert_pixel_values(from, in + done * from.size(), to, out + done * to.size(), static_cast<int>(n));
    done += n;
  }
}

// The image in 32-bit float with 1 for the largest channel value.
preview::ArgbImage ToFloat(const preview::ArgbImage& image) {
  if (image.depth == PixelDepth::kArgbFloat) return image;
  preview::ArgbImage result(PixelDepth::kArgbFloat, image.width, image.height);
  const float scale = 1.0f / preview::ChannelMax(image.depth);
  ByDepth(image.depth, [&](auto zero) {
    using T = decltype(zero);
    for (int32_t y = 0; y < image.height; ++y) {
      const T* p = reinterpret_cast<const T*>(image.row(y));
      float* out = reinterpret_cast<float*>(result.row(y));
      for (int32_t i = 0; i < image.width * 4; ++i) out[i] = float(p[i]) * scale;
    }
  });
  return result;
}

// What an image holds when nothing says otherwise: encoded values in integers, light in floats.
ColourSpace DefaultColourSpace(PixelDepth depth) {
  return depth == PixelDepth::kArgbFloat ? ColourSpace::kLinear : ColourSpace::kSrgb;
}

// The channels of a file written: their names in order and which one is alpha.
struct Layout {
  std::vector<std::string> names{"R", "G", "B", "A"};
  int alpha = 3;
  bool as_stored = false;  // the source file's own channels, in its order
};

template <class T>
bool Every(const preview::ArgbImage& image, T&& test) {
  for (int32_t y = 0; y < image.height; ++y) {
    const unsigned char* p = image.row(y);
    for (int32_t x = 0; x < image.width; ++x, p += BytesPerPixel(image.depth)) {
      if (!test(p)) return false;
    }
  }
  return true;
}

// Grey (one channel, or grey and alpha) and RGB (with or without alpha, alpha last) files keep
// their channels, unless the render gave an opaque file transparency or a grey file colour;
// every other layout becomes RGBA.
Layout ChooseLayout(const ImageFile* source, const preview::ArgbImage& image) {
  if (!source) return {};
  const OIIO::ImageSpec& s = source->source_spec;
  const bool grey = s.nchannels == 1 || (s.nchannels == 2 && s.alpha_channel == 1);
  const bool rgb = s.nchannels == 3 || (s.nchannels == 4 && s.alpha_channel == 3);
  if (!grey && !rgb) return {};
  const bool had_alpha = s.nchannels == 2 || s.nchannels == 4;
  const size_t channel = static_cast<size_t>(BytesPerPixel(image.depth)) / 4;
  const bool still_grey = grey && Every(image, [&](const unsigned char* p) {
    return std::memcmp(p + channel, p + 2 * channel, channel) == 0 &&
           std::memcmp(p + channel, p + 3 * channel, channel) == 0;
  });
  const bool gains_alpha = !had_alpha && !Every(image, [&](const unsigned char* p) {
    return ByDepth(image.depth, [&](auto zero) {
      using T = decltype(zero);
      T alpha;
      std::memcpy(&alpha, p, sizeof alpha);
      return alpha == static_cast<T>(preview::ChannelMax(image.depth));
    });
  });

  Layout layout;
  if (still_grey) {
    layout.names = {s.channelnames[0]};
  } else if (grey) {
    layout.names = {"R", "G", "B"};
  } else {
    layout.names = {s.channelnames[0], s.channelnames[1], s.channelnames[2]};
  }
  if (had_alpha) layout.names.push_back(s.channelnames[static_cast<size_t>(s.alpha_channel)]);
  if (gains_alpha) layout.names.push_back("A");
  layout.alpha = had_alpha || gains_alpha ? static_cast<int>(layout.names.size()) - 1 : -1;
  layout.as_stored = (still_grey || !grey) && !gains_alpha;
  return layout;
}

// The module's ARGB in the file's channel order; premultiplied for formats that store colour that
// way, by the engine's one rule (premultiplication.h), integers exactly rounded.
template <class T>
std::vector<T> ToFileLayout(const preview::ArgbImage& image, const Layout& layout, bool premultiply) {
  const size_t channels = layout.names.size();
  const bool rgb = channels >= 3;
  std::vector<T> values(static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * channels);
  T* out = values.data();
  for (int32_t y = 0; y < image.height; ++y) {
    const T* p = reinterpret_cast<const T*>(image.row(y));
    for (int32_t x = 0; x < image.width; ++x, p += 4, out += channels) {
      T argb[4] = {p[0], p[1], p[2], p[3]};
      if (premultiply) smeartrace::Premultiply(argb);
      out[0] = argb[1];
      if (rgb) {
        out[1] = argb[2];
        out[2] = argb[3];
      }
      if (layout.alpha >= 0) out[layout.alpha] = p[0];
    }
  }
  return values;
}

// The source's metadata, less what describes the old file's pixels rather than the picture: its
// bit depth, alpha association and colour space always; the compression and other formats' own
// attributes when the format changes; the ICC profile when the colour space changes.
void KeepMetadata(OIIO::ImageSpec& spec, const OIIO::ImageSpec& source, bool same_format, bool same_colour_space) {
  for (const OIIO::ParamValue& p : source.extra_attribs) {
    const std::string name = p.name().string();
    const std::string prefix = name.substr(0, name.find(':') == std::string::npos ? 0 : name.find(':'));
    if (name == "oiio:BitsPerSample" || name == "oiio:UnassociatedAlpha" || name == "oiio:ColorSpace" ||
        name == "oiio:Gamma" || name == "oiio:subimages" || name == "colorInteropID") {
      continue;
    }
    if (!same_format && (name == "compression" || OIIO::Strutil::iequals(prefix, "tiff") ||
                         OIIO::Strutil::iequals(prefix, "png") || OIIO::Strutil::iequals(prefix, "openexr"))) {
      continue;
    }
    if (!same_colour_space && (name == "ICCProfile" || name == "Exif:ColorSpace")) continue;
    spec.extra_attribs.push_back(p);
  }
}

// libpng reports a damaged file on standard error by itself before OpenImageIO gets to report
// it, and warns there about harmless things such as well-known colour profiles. While a PNG is
// read, standard error is pointed at /dev/null, so the renderer's one-line message is the only
// one. Reads on several threads share one redirection; the progress bar may skip a redraw.
class LibpngSilencer {
 public:
  explicit LibpngSilencer(bool active) : active_(active) {
    if (!active_) return;
    std::lock_guard lock(mutex_);
    if (users_++ == 0) {
      std::fflush(stderr);
      saved_ = ::dup(STDERR_FILENO);
      const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
      if (saved_ >= 0 && null >= 0) ::dup2(null, STDERR_FILENO);
      if (null >= 0) ::close(null);
    }
  }
  ~LibpngSilencer() {
    if (!active_) return;
    std::lock_guard lock(mutex_);
    if (--users_ == 0 && saved_ >= 0) {
      std::fflush(stderr);
      ::dup2(saved_, STDERR_FILENO);
      ::close(saved_);
      saved_ = -1;
    }
  }
  LibpngSilencer(const LibpngSilencer&) = delete;
  LibpngSilencer& operator=(const LibpngSilencer&) = delete;

 private:
  bool active_;
  static inline std::mutex mutex_;
  static inline int users_ = 0;
  static inline int saved_ = -1;
};

// A temporary file beside the target; removed on destruction unless committed by rename.
class SiblingTempFile {
 public:
  explicit SiblingTempFile(const fs::path& target) : target_(target) {
    static std::atomic<unsigned> counter{0};
    const fs::path dir = target.has_parent_path() ? target.parent_path() : fs::path(".");
    for (;;) {
      const fs::path candidate = dir / ("." + target.filename().string() + "." + std::to_string(::getpid()) + "-" +
                                        std::to_string(counter++) + ".tmp");
      // Known to the interrupt handler before it exists, so an interrupt never leaves it behind.
      auto unfinished = std::make_unique<UnfinishedFile>(candidate);
      // Created with the usual permissions (the umask applies), so the renamed file has them too.
      const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
      if (fd >= 0) {
        ::close(fd);
        unfinished->Created();
        path_ = candidate;
        unfinished_ = std::move(unfinished);
        return;
      }
      if (errno != EEXIST) throw CliError("cannot write " + target.string() + ": " + std::strerror(errno));
    }
  }
  ~SiblingTempFile() {
    if (!path_.empty()) {
      std::error_code ignored;
      fs::remove(path_, ignored);
    }
  }
  SiblingTempFile(const SiblingTempFile&) = delete;
  SiblingTempFile& operator=(const SiblingTempFile&) = delete;

  const fs::path& path() const { return path_; }
  void Commit() {
    std::error_code error;
    fs::rename(path_, target_, error);
    if (error) throw CliError("cannot write " + target_.string() + ": " + error.message());
    path_.clear();
    unfinished_.reset();
  }

 private:
  fs::path target_;
  fs::path path_;
  std::unique_ptr<UnfinishedFile> unfinished_;  // let go of after the file is renamed or removed
};

}  // namespace

ImageFile ReadImageFile(const fs::path& file, uint64_t max_pixels) {
  ReadOptions options;
  options.max_pixels = max_pixels;
  return ReadImageFile(file, options);
}

ImageFile ReadImageFile(const fs::path& file, const ReadOptions& options) {
  std::error_code error;
  const fs::file_status status = fs::status(file, error);
  if (!fs::exists(status)) throw CliError("cannot read " + file.string() + ": no such file");
  if (fs::is_directory(status)) throw CliError("cannot read " + file.string() + ": it is a directory");

  std::string extension = file.extension().string();
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const LibpngSilencer silence(extension == ".png");
  CheckExrHeaderSizes(file);

  OIIO::ImageSpec config;
  config.attribute("oiio:UnassociatedAlpha", 1);
  std::unique_ptr<OIIO::ImageInput> input = OIIO::ImageInput::open(file.string(), &config);
  if (!input) throw CliError("cannot read " + file.string() + ": " + FirstLine(OIIO::geterror()));

  ImageFile result;
  result.format = input->format_name();
  const OIIO::ImageSpec& spec = input->spec();
  if (!IsSupportedFormat(result.format)) {
    throw CliError("unsupported image format \"" + result.format + "\" in " + file.string() +
                   " (use PNG, TIFF or EXR)");
  }
  const ChannelChoice choice = ChooseChannels(spec);
  // The colour's channel type is the file's depth: a float depth channel beside half colour
  // leaves the colour half.
  const OIIO::TypeDesc colour_type = spec.channelformat(choice.rgb[0]);

  PixelDepth depth;
  switch (colour_type.basetype) {
    case OIIO::TypeDesc::UINT8: depth = PixelDepth::kArgb8; break;
    case OIIO::TypeDesc::UINT16: depth = PixelDepth::kArgb16; break;
    case OIIO::TypeDesc::HALF:
    case OIIO::TypeDesc::FLOAT:
    case OIIO::TypeDesc::DOUBLE: depth = PixelDepth::kArgbFloat; break;
    default:
      throw CliError("unsupported pixel type \"" + std::string(colour_type.c_str()) + "\" in " + file.string() +
                     " (use 8 or 16 bits, or float)");
  }
  if (spec.depth > 1) throw CliError("unsupported volume image " + file.string());
  if (spec.width <= 0 || spec.height <= 0) throw CliError("cannot read " + file.string() + ": it holds no pixels");
  const uint64_t pixels = static_cast<uint64_t>(spec.width) * static_cast<uint64_t>(spec.height);
  if (pixels > options.max_pixels) {
    throw CliError(file.string() + " is " + std::to_string(spec.width) + " x " + std::to_string(spec.height) +
                   " pixels, more than the limit of " + std::to_string(options.max_pixels) +
                   " (raise it with --max-pixels)");
  }
  result.window = WindowOf(spec, result.format);
  if (result.window.canvas_pixels() > options.max_pixels) {
    throw CliError(file.string() + " has a frame (its data and display windows) of " +
                   std::to_string(result.window.canvas_width) + " x " + std::to_string(result.window.canvas_height) +
                   " pixels, more than the limit of " + std::to_string(options.max_pixels) +
                   " (raise it with --max-pixels)");
  }

  result.image = preview::ArgbImage(depth, spec.width, spec.height);
  StoredPixels& stored = result.stored;
  stored.type = OIIO::TypeDesc(OIIO::TypeDesc::BASETYPE(colour_type.basetype));
  {
    // Every channel in its own type, then the used ones apart from the rest.
    std::vector<unsigned char> native(static_cast<size_t>(pixels) * spec.pixel_bytes(true));
    if (!input->read_image(0, 0, 0, spec.nchannels, OIIO::TypeDesc::UNKNOWN, native.data())) {
      throw CliError("cannot read " + file.string() + ": " + FirstLine(input->geterror()));
    }
    SplitChannels(spec, choice, native.data(), stored.type, stored.bytes, result.extra);
  }
  result.source_spec = UsedChannelsSpec(spec, choice, stored.type);
  const ChannelMap map = PackedMap(choice);
  const int channels = result.source_spec.nchannels;
  stored.associated =
      map.alpha >= 0 && (result.format == "openexr" || spec.get_int_attribute("oiio:UnassociatedAlpha", 0) == 0);
  const size_t values = static_cast<size_t>(pixels) * static_cast<size_t>(channels);

  ByDepth(depth, [&](auto zero) {
    using T = decltype(zero);
    // Half and double files reach the module as float; every other type is the depth's own.
    std::vector<T> converted;
    const T* values_as_t = reinterpret_cast<const T*>(stored.bytes.data());
    if (stored.type != ChannelType(depth)) {
      converted.resize(values);
      OIIO::convert_pixel_values(stored.type, stored.bytes.data(), ChannelType(depth), converted.data(),
                                 static_cast<int>(values));
      values_as_t = converted.data();
    }
    if (stored.associated) {
      for (size_t i = 0; i < static_cast<size_t>(pixels); ++i) {
        const T* p = values_as_t + i * static_cast<size_t>(channels);
        if (p[map.alpha] == T(0) && (p[map.rgb[0]] != T(0) || p[map.rgb[1]] != T(0) || p[map.rgb[2]] != T(0))) {
          result.light_at_zero_alpha.push_back(i);
        }
      }
    }
    CopyToArgb<T>(values_as_t, channels, map, static_cast<T>(preview::ChannelMax(depth)), result.image);
    if (stored.associated) Unpremultiply<T>(result.image);
  });
  if (!options.keep_hidden_colour) result.hidden_colour = ZeroHiddenColour(result.image);

  result.colour_space = FileColourSpace(result.source_spec);
  result.linear = options.linear;
  if (options.linear) {
    result.image = ToFloat(result.image);
    ConvertColour(result.image, result.colour_space, ColourSpace::kLinear);
  }
  return result;
}

std::string CheckOutputFile(const fs::path& file) {
  std::error_code error;
  if (fs::is_directory(file, error)) throw CliError("cannot write " + file.string() + ": it is a directory");
  std::unique_ptr<OIIO::ImageOutput> output = OIIO::ImageOutput::create(file.string());
  OIIO::geterror();  // a failed look-up leaves a message behind
  const std::string format = output ? output->format_name() : "";
  if (!IsSupportedFormat(format)) {
    throw CliError("cannot write " + file.string() + ": unsupported output format (use .png, .tif, .tiff or .exr)");
  }
  const fs::path dir = file.has_parent_path() ? file.parent_path() : fs::path(".");
  // The nearest folder on the way that exists must be a folder that takes new entries.
  fs::path existing = dir;
  while (!fs::exists(existing, error) && existing.has_parent_path() && existing.parent_path() != existing) {
    existing = existing.parent_path();
  }
  if (!fs::exists(existing, error)) existing = ".";
  if (!fs::is_directory(existing, error)) {
    throw CliError("cannot write " + file.string() + ": " + existing.string() + " is not a directory");
  }
  if (existing == dir) {
    SiblingTempFile probe(file);  // throws when the directory refuses new files
  } else if (::access(existing.c_str(), W_OK | X_OK) != 0) {
    throw CliError("cannot write " + file.string() + ": cannot create folders in " + existing.string() + ": " +
                   std::strerror(errno));
  }
  return format;
}

namespace {

void CreateFolders(const fs::path& file) {
  if (!file.has_parent_path()) return;
  std::error_code error;
  fs::create_directories(file.parent_path(), error);
  if (error) {
    throw CliError("cannot write " + file.string() + ": cannot create " + file.parent_path().string() + ": " +
                   error.message());
  }
}

}  // namespace

std::vector<std::string> WriteWarnings(const WriteNotes& notes, const std::string& input, const std::string& output) {
  std::vector<std::string> lines;
  if (notes.encoded_decoded_for_exr) {
    lines.push_back(input + " holds sRGB-encoded values, smeared as stored; " + output +
                    " gets them decoded into linear light, as EXR files hold light (--linear smears in linear light)");
  }
  if (notes.encoded_in_float_tiff) {
    lines.push_back(output + " gets sRGB-encoded values of " + input +
                    " in float channels, smeared as stored and tagged sRGB (--linear smears and writes linear light)");
  }
  if (!notes.dropped_channels.empty()) {
    std::string names;
    for (const std::string& name : notes.dropped_channels) names += (names.empty() ? "" : ", ") + name;
    lines.push_back(output + " cannot hold the channel" + (notes.dropped_channels.size() == 1 ? " " : "s ") + names +
                    " of " + input + ": left out (an EXR output keeps them)");
  }
  return lines;
}

WriteNotes WriteImageFile(const fs::path& file, const preview::ArgbImage& image, const ImageFile* source,
                          const WriteOptions& options) {
  WriteNotes notes;
  std::unique_ptr<OIIO::ImageOutput> output = OIIO::ImageOutput::create(file.string());
  OIIO::geterror();
  const std::string format = output ? output->format_name() : "";
  if (!IsSupportedFormat(format)) {
    throw CliError("cannot write " + file.string() + ": unsupported output format (use .png, .tif, .tiff or .exr)");
  }
  if (options.depth) CheckOutputDepth(file.string(), format, *options.depth);
  if (source && (source->image.width != image.width || source->image.height != image.height)) source = nullptr;

  const OIIO::TypeDesc type =
      OutputChannelType(format, options.depth, source ? source->stored.type : ChannelType(image.depth));
  // The space the module's pixels are in, and the one the file gets: after a render in linear
  // light, integer files are encoded back to sRGB and float files keep linear light.
  const ColourSpace rendered_space =
      source ? (source->linear ? ColourSpace::kLinear : source->colour_space) : DefaultColourSpace(image.depth);
  ColourSpace file_space = rendered_space;
  if (source && source->linear) file_space = type.is_floating_point() ? ColourSpace::kLinear : ColourSpace::kSrgb;
  // OpenImageIO reads every EXR as linear (whatever its tags say), as OpenEXR's own tools and
  // compositors take it: an EXR gets linear light, decoded when the render's values are encoded.
  if (format == "openexr") file_space = ColourSpace::kLinear;
  if (source && rendered_space == ColourSpace::kSrgb && type.is_floating_point()) {
    (format == "openexr" ? notes.encoded_decoded_for_exr : notes.encoded_in_float_tiff) = true;
  }
  // OpenEXR stores colour premultiplied; a TIFF file written from one that was stays so.
  const bool associated = format == "openexr" ||
                          (format == "tiff" && source && source->format == "tiff" && source->stored.associated);

  const Layout layout = ChooseLayout(source, image);
  const size_t channels = layout.names.size();
  const size_t count = static_cast<size_t>(image.width) * static_cast<size_t>(image.height);
  std::vector<unsigned char> pixels(count * channels * type.size());
  // Integers written premultiplied at their own depth are premultiplied as integers, exactly.
  const bool premultiply_as_stored = associated && file_space == rendered_space &&
                                     image.depth != PixelDepth::kArgbFloat && type == ChannelType(image.depth);
  if (premultiply_as_stored) {
    ByDepth(image.depth, [&](auto zero) {
      using T = decltype(zero);
      std::vector<T> staged = ToFileLayout<T>(image, layout, true);
      ConvertValues(ChannelType(image.depth), staged.data(), type, pixels.data(), staged.size());
    });
  } else if (associated || file_space != rendered_space) {
    // Normalised float: colour conversion and premultiplication happen there.
    preview::ArgbImage colour = ToFloat(image);
    ConvertColour(colour, rendered_space, file_space);
    std::vector<float> staged = ToFileLayout<float>(colour, layout, associated);
    ConvertValues(OIIO::TypeDesc::FLOAT, staged.data(), type, pixels.data(), staged.size());
  } else {
    ByDepth(image.depth, [&](auto zero) {
      using T = decltype(zero);
      std::vector<T> staged = ToFileLayout<T>(image, layout, false);
      ConvertValues(ChannelType(image.depth), staged.data(), type, pixels.data(), staged.size());
    });
  }

  // What the module left alone goes out as the file held it, where the file written holds
  // values in the same terms (channels, alpha association, colour space).
  if (source && layout.as_stored && file_space == source->colour_space &&
      (layout.alpha < 0 || source->stored.associated == associated)) {
    const std::vector<uint8_t> unchanged = UnchangedPixels(source->image, image);
    const size_t from_size = channels * source->stored.type.size();
    const size_t to_size = channels * type.size();
    for (size_t i = 0; i < count;) {
      if (!unchanged[i]) {
        ++i;
        continue;
      }
      size_t run = 1;
      while (i + run < count && unchanged[i + run]) ++run;
      ConvertValues(source->stored.type, source->stored.bytes.data() + i * from_size, type,
                    pixels.data() + i * to_size, run * channels);
      i += run;
    }
  }

  OIIO::ImageSpec spec(image.width, image.height, static_cast<int>(channels), type);
  spec.channelnames = layout.names;
  spec.alpha_channel = layout.alpha;
  if (source) {
    const OIIO::ImageSpec& s = source->source_spec;
    KeepMetadata(spec, s, source->format == format, file_space == source->colour_space);
    spec.x = s.x;
    spec.y = s.y;
    spec.full_x = s.full_x;
    spec.full_y = s.full_y;
    spec.full_width = s.full_width;
    spec.full_height = s.full_height;
  }
  spec.attribute("Software", kProgramVersion);
  TagColourSpace(spec, format, file_space);
  if (!associated) spec.attribute("oiio:UnassociatedAlpha", 1);
  // OpenImageIO writes a half TIFF as float unless asked (not every reader knows half TIFFs).
  if (format == "tiff" && type == OIIO::TypeDesc::HALF) spec.attribute("tiff:half", 1);
  // zlib level 1 compresses a frame several times faster than the library's default of 6, for
  // files a little larger; 9 gives the smallest.
  if (format == "png") spec.attribute("png:compressionLevel", options.png == PngCompression::kFast ? 1 : 9);

  // The channels the effect did not use follow its own, each in its own type.
  OIIO::TypeDesc written_type = type;
  if (source && !source->extra.empty()) {
    if (KeepsNamedChannels(format)) {
      pixels = AppendChannels(spec, type, pixels, source->extra, count);
      written_type = OIIO::TypeDesc::UNKNOWN;  // the native layout of spec.channelformats
    } else {
      for (const ExtraChannel& channel : source->extra) notes.dropped_channels.push_back(channel.name);
    }
  }

  CreateFolders(file);
  SiblingTempFile temp(file);
  auto fail = [&](const std::string& why) { return CliError("cannot write " + file.string() + ": " + FirstLine(why)); };
  if (!output->open(temp.path().string(), spec)) throw fail(output->geterror());
  if (!output->write_image(written_type, pixels.data())) throw fail(output->geterror());
  if (!output->close()) throw fail(output->geterror());
  temp.Commit();
  return notes;
}

size_t LostLightAtZeroAlpha(const ImageFile& source, const preview::ArgbImage& rendered) {
  if (source.light_at_zero_alpha.empty()) return 0;
  const std::vector<uint8_t> unchanged = UnchangedPixels(source.image, rendered);
  size_t lost = 0;
  for (size_t i : source.light_at_zero_alpha) lost += !unchanged[i];
  return lost;
}

}  // namespace smeartrace::cli
