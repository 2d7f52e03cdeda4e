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
#include "images/compression.h"
#include "images/exr_header_check.h"
#include "images/output_depth.h"
#include "pixel_depth.h"
#include "premultiplication.h"
#include "program_version.h"
#include "standard_error.h"

namespace smeartrace::cli {
namespace fs = std::filesystem;
namespace {

constexpr const char* kUnsupportedOutput =
    "unsupported output format (use .png, .tif, .tiff, .exr, .dpx, .jpg or .jpeg)";

std::string FirstLine(std::string text) {
  text = text.substr(0, text.find('\n'));
  return text.empty() ? "unknown error" : text;
}

// The image library's name for a depth's channel type (pixel_depth.h).
OIIO::TypeDesc ChannelType(PixelDepth depth) {
  return VisitDepth(depth, []<class Traits>(Traits) {
    return OIIO::TypeDesc(OIIO::BaseTypeFromC<typename Traits::Channel>::value);
  });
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

// OpenImageIO's conversion between channel types (rounding and clamping as oiiotool's), in
// pieces, as it counts values in an int.
void ConvertValues(OIIO::TypeDesc from, const void* source, OIIO::TypeDesc to, void* target, size_t values) {
  constexpr size_t kPiece = size_t{1} << 24;
  const auto* in = static_cast<const unsigned char*>(source);
  auto* out = static_cast<unsigned char*>(target);
  // Whole rows of a large frame on OpenImageIO's threads (every core), the rest below.
  constexpr size_t kRow = size_t{1} << 16;
  if (const size_t rows = std::min(values / kRow, size_t{1} << 30); rows > 1) {
    OIIO::parallel_convert_image(1, static_cast<int>(kRow), static_cast<int>(rows), 1, in, from, OIIO::AutoStride,
                                 OIIO::AutoStride, OIIO::AutoStride, out, to, OIIO::AutoStride, OIIO::AutoStride,
                                 OIIO::AutoStride);
    in += rows * kRow * from.size(), out += rows * kRow * to.size();
    values -= rows * kRow;
  }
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
  VisitChannel(image.depth, [&](auto zero) {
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

// The channels of a file written: their names in order, what each holds (0 alpha, 1, 2, 3 red,
// green, blue, as the module's ARGB) and which one is alpha.
struct Layout {
  std::vector<std::string> names{"R", "G", "B", "A"};
  std::vector<int> roles{1, 2, 3, 0};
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

bool StillGrey(const preview::ArgbImage& image) {
  const size_t channel = static_cast<size_t>(BytesPerPixel(image.depth)) / 4;
  return Every(image, [&](const unsigned char* p) {
    return std::memcmp(p + channel, p + 2 * channel, channel) == 0 &&
           std::memcmp(p + channel, p + 3 * channel, channel) == 0;
  });
}

// Whether every alpha value is full once converted to `type` (a float 0.99999994 is full in
// half and in 8 bits).
bool Opaque(const preview::ArgbImage& image, OIIO::TypeDesc type) {
  return VisitChannel(image.depth, [&](auto zero) {
    using T = decltype(zero);
    std::vector<T> alpha(static_cast<size_t>(image.width) * static_cast<size_t>(image.height));
    size_t n = 0;
    for (int32_t y = 0; y < image.height; ++y) {
      const T* p = reinterpret_cast<const T*>(image.row(y));
      for (int32_t x = 0; x < image.width; ++x, p += 4) alpha[n++] = p[0];
    }
    std::vector<unsigned char> converted(alpha.size() * type.size());
    ConvertValues(ChannelType(image.depth), alpha.data(), type, converted.data(), alpha.size());
    std::vector<float> back(alpha.size());
    ConvertValues(type, converted.data(), OIIO::TypeDesc::FLOAT, back.data(), alpha.size());
    return std::all_of(back.begin(), back.end(), [](float a) { return a >= 1.0f; });
  });
}

bool Grey(const ImageFile& source) {
  return std::count_if(source.roles.begin(), source.roles.end(), [](int r) { return r != 0; }) == 1;
}

// The source's channels, in its order, with what the render added (see OutputChannels); a JPEG
// holds no alpha. Every other layout becomes RGBA (RGB for JPEG).
Layout ChooseLayout(const ImageFile* source, const preview::ArgbImage& image, const std::string& format,
                    OIIO::TypeDesc type, const std::optional<OutputChannels>& fixed, WriteNotes& notes) {
  const bool holds_alpha = format != "jpeg";
  Layout layout;
  if (!source) {
    if (!holds_alpha) layout.names.pop_back(), layout.roles.pop_back(), layout.alpha = -1;
    return layout;
  }
  const OIIO::ImageSpec& s = source->source_spec;
  const bool grey = Grey(*source);
  const bool had_alpha = s.alpha_channel >= 0;
  const OutputChannels wanted = ChooseOutputChannels(image, *source, type);
  const OutputChannels chosen = fixed ? *fixed : wanted;
  notes.channels = chosen;
  notes.alpha_left_out = wanted.alpha_added && !chosen.alpha_added;
  notes.colour_left_out = wanted.colour_added && !chosen.colour_added;

  layout.names.clear(), layout.roles.clear();
  if (grey && chosen.colour_added) {
    layout.names = {"R", "G", "B"}, layout.roles = {1, 2, 3};
    if (had_alpha) layout.names.push_back(s.channelnames[static_cast<size_t>(s.alpha_channel)]), layout.roles.push_back(0);
  } else {
    layout.names = s.channelnames;
    layout.roles = source->roles;
  }
  if (!had_alpha && chosen.alpha_added) layout.names.push_back("A"), layout.roles.push_back(0);
  layout.as_stored = layout.names == s.channelnames;
  if (!holds_alpha) {
    for (size_t c = 0; c < layout.roles.size(); ++c) {
      if (layout.roles[c] != 0) continue;
      notes.alpha_left_out = !Opaque(image, type);
      layout.names.erase(layout.names.begin() + static_cast<std::ptrdiff_t>(c));
      layout.roles.erase(layout.roles.begin() + static_cast<std::ptrdiff_t>(c));
      layout.as_stored = false;
      break;
    }
  }
  const auto alpha = std::find(layout.roles.begin(), layout.roles.end(), 0);
  layout.alpha = alpha == layout.roles.end() ? -1 : static_cast<int>(alpha - layout.roles.begin());
  return layout;
}

// The module's ARGB in the file's channel order; premultiplied for formats that store colour that
// way, by the engine's one rule (premultiplication.h), integers exactly rounded.
template <class T>
std::vector<T> ToFileLayout(const preview::ArgbImage& image, const Layout& layout, bool premultiply) {
  const size_t channels = layout.names.size();
  std::vector<T> values(static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * channels);
  T* out = values.data();
  for (int32_t y = 0; y < image.height; ++y) {
    const T* p = reinterpret_cast<const T*>(image.row(y));
    for (int32_t x = 0; x < image.width; ++x, p += 4, out += channels) {
      T argb[4] = {p[0], p[1], p[2], p[3]};
      if (premultiply) smeartrace::Premultiply(argb);
      for (size_t c = 0; c < channels; ++c) out[c] = layout.roles[c] == 0 ? p[0] : argb[layout.roles[c]];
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
        name == "oiio:Gamma" || name == "oiio:subimages" || name == "colorInteropID" || name == "chromaticities") {
      continue;
    }
    if (!same_format && (name == "compression" || name == "Compression" || OIIO::Strutil::iequals(prefix, "tiff") ||
                         OIIO::Strutil::iequals(prefix, "png") || OIIO::Strutil::iequals(prefix, "openexr") ||
                         OIIO::Strutil::iequals(prefix, "dpx") || OIIO::Strutil::iequals(prefix, "jpeg"))) {
      continue;
    }
    if (!same_colour_space && (name == "ICCProfile" || name == "Exif:ColorSpace")) continue;
    spec.extra_attribs.push_back(p);
  }
}

// libpng reports a damaged file on standard error by itself before OpenImageIO gets to report
// it, and warns there about harmless things such as well-known colour profiles. While a PNG is
// read, descriptor 2 is pointed at /dev/null, so the renderer's one-line message is the only
// one. Reads on several threads share one redirection; the renderer itself writes to its own
// copy of standard error (standard_error.h), made before the first redirection.
class LibpngSilencer {
 public:
  explicit LibpngSilencer(bool active) : active_(active) {
    if (!active_) return;
    std::lock_guard lock(mutex_);
    if (users_++ == 0) {
      // The renderer's copy, made now if not before, is also what descriptor 2 comes back to;
      // without one (no descriptor was free) descriptor 2 stays where it is.
      const bool copied = StandardErrorDescriptor() != STDERR_FILENO;
      std::fflush(stderr);
      const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
      redirected_ = copied && null >= 0 && ::dup2(null, STDERR_FILENO) >= 0;
      if (null >= 0) ::close(null);
    }
  }
  ~LibpngSilencer() {
    if (!active_) return;
    std::lock_guard lock(mutex_);
    if (--users_ == 0 && redirected_) {
      std::fflush(stderr);
      ::dup2(StandardErrorDescriptor(), STDERR_FILENO);
      redirected_ = false;
    }
  }
  LibpngSilencer(const LibpngSilencer&) = delete;
  LibpngSilencer& operator=(const LibpngSilencer&) = delete;

 private:
  bool active_;
  static inline std::mutex mutex_;
  static inline int users_ = 0;
  static inline bool redirected_ = false;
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
  if (!IsSupportedFormat(result.format)) {
    throw CliError("unsupported image format \"" + result.format + "\" in " + file.string() +
                   " (use PNG, TIFF, EXR, DPX or JPEG)");
  }
  // Every part's header, then the one holding colour; the others are kept as stored.
  std::vector<OIIO::ImageSpec> specs;
  for (int i = 0; input->seek_subimage(i, 0); ++i) specs.push_back(input->spec(i, 0));
  input->geterror();  // seeking past the last part leaves a message behind
  if (specs.empty()) throw CliError("cannot read " + file.string() + ": it holds no image");
  const int chosen = ChooseColourPart(specs, options.part, file.string(), result.format);
  for (int i = 0; i < static_cast<int>(specs.size()); ++i) {
    const OIIO::ImageSpec& part = specs[static_cast<size_t>(i)];
    if (i == chosen) continue;  // its size is checked below, with its windows
    if (static_cast<uint64_t>(part.width) * static_cast<uint64_t>(part.height) * static_cast<uint64_t>(part.depth) >
        options.max_pixels) {
      throw CliError(file.string() + " has a part (" + PartLabel(part, i, result.format) + ") of " +
                     std::to_string(part.width) + " x " + std::to_string(part.height) +
                     " pixels, more than the limit of " + std::to_string(options.max_pixels) +
                     " (raise it with --max-pixels)");
    }
    result.parts.push_back(ReadPart(*input, i, file.string(), result.format));
  }
  result.part_index = static_cast<size_t>(chosen);
  if (specs.size() > 1) result.part_label = PartLabel(specs[static_cast<size_t>(chosen)], chosen, result.format);
  if (!input->seek_subimage(chosen, 0)) throw CliError("cannot read " + file.string() + ": " + FirstLine(input->geterror()));
  const OIIO::ImageSpec spec = specs[static_cast<size_t>(chosen)];
  if (spec.deep) throw CliError("cannot render " + file.string() + ": its colour is deep data (flatten it first)");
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
    if (!input->read_image(chosen, 0, 0, spec.nchannels, OIIO::TypeDesc::UNKNOWN, native.data())) {
      throw CliError("cannot read " + file.string() + ": " + FirstLine(input->geterror()));
    }
    SplitChannels(spec, choice, native.data(), stored.type, stored.bytes, result.extra);
  }
  result.source_spec = UsedChannelsSpec(spec, choice, stored.type);
  for (int c : choice.used) {
    result.roles.push_back(c == choice.alpha ? 0 : c == choice.rgb[0] ? 1 : c == choice.rgb[1] ? 2 : 3);
  }
  const ChannelMap map = PackedMap(choice);
  const int channels = result.source_spec.nchannels;
  stored.associated =
      map.alpha >= 0 && (result.format == "openexr" || spec.get_int_attribute("oiio:UnassociatedAlpha", 0) == 0);
  const size_t values = static_cast<size_t>(pixels) * static_cast<size_t>(channels);

  VisitChannel(depth, [&](auto zero) {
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

  result.colour_space = FileColourSpace(result.source_spec, &result.colour_tag);
  result.linear = options.linear;
  if (options.linear && result.colour_space == ColourSpace::kOther) {
    throw CliError("cannot render " + file.string() + " in linear light: its " + result.colour_tag +
                   " names a curve this program cannot decode (it knows sRGB, Rec709, gamma 1.8 to 2.6 and "
                   "linear); render without --linear to smear the values as stored");
  }
  if (options.linear) {
    result.image = ToFloat(result.image);
    ConvertColour(result.image, result.colour_space, ColourSpace::kLinear);
  }
  return result;
}

bool IsSupportedFormat(const std::string& format) {
  return format == "png" || format == "tiff" || format == "openexr" || format == "dpx" || format == "jpeg";
}

std::string CheckOutputFile(const fs::path& file) {
  std::error_code error;
  if (fs::is_directory(file, error)) throw CliError("cannot write " + file.string() + ": it is a directory");
  std::unique_ptr<OIIO::ImageOutput> output = OIIO::ImageOutput::create(file.string());
  OIIO::geterror();  // a failed look-up leaves a message behind
  const std::string format = output ? output->format_name() : "";
  if (!IsSupportedFormat(format)) {
    throw CliError("cannot write " + file.string() + ": " + kUnsupportedOutput);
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
  const std::string encoding = notes.encoding.empty() ? "sRGB" : notes.encoding;
  if (notes.encoded_decoded_for_exr) {
    lines.push_back(input + " holds " + encoding + "-encoded values, smeared as stored; " + output +
                    " gets them decoded into linear light, as EXR files hold light (--linear smears in linear light)");
  }
  if (notes.encoded_in_float_tiff) {
    lines.push_back(output + " gets " + encoding + "-encoded values of " + input + " in float channels, smeared as "
                    "stored and tagged " + encoding + " (--linear smears and writes linear light)");
  }
  if (notes.undecoded_in_exr) {
    lines.push_back(output + " gets the values of " + input + " as stored, with its colour tags: their curve cannot "
                    "be decoded into the linear light EXR readers expect");
  }
  const auto list = [](const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
    return text;
  };
  if (!notes.dropped_channels.empty()) {
    lines.push_back(output + " cannot hold the channel" + (notes.dropped_channels.size() == 1 ? " " : "s ") +
                    list(notes.dropped_channels) + " of " + input + ": left out (an EXR output keeps them)");
  }
  if (!notes.dropped_parts.empty()) {
    lines.push_back(output + " cannot hold the other part" + (notes.dropped_parts.size() == 1 ? " " : "s ") +
                    list(notes.dropped_parts) + " of " + input +
                    ": left out (an output of the input's format, EXR or TIFF, keeps them)");
  }
  if (notes.alpha_left_out) {
    lines.push_back(output + " holds no alpha: the transparency the render gave it is left out" +
                    (notes.channels.alpha_added ? "" : " (a JPEG holds none; a sequence keeps its first frame's channels)"));
  }
  if (notes.colour_left_out) {
    lines.push_back(output + " stays grey as the sequence's first frame: the colour the render gave it is left out");
  }
  return lines;
}

OutputChannels ChooseOutputChannels(const preview::ArgbImage& image, const ImageFile& source, OIIO::TypeDesc type) {
  OutputChannels channels;
  channels.alpha_added = source.source_spec.alpha_channel < 0 && !Opaque(image, type);
  channels.colour_added = Grey(source) && !StillGrey(image);
  return channels;
}

OIIO::TypeDesc WrittenChannelType(const fs::path& file, const preview::ArgbImage& image, const ImageFile* source,
                                  const WriteOptions& options) {
  std::unique_ptr<OIIO::ImageOutput> output = OIIO::ImageOutput::create(file.string());
  OIIO::geterror();
  const std::string format = output ? output->format_name() : "";
  if (source && (source->image.width != image.width || source->image.height != image.height)) source = nullptr;
  return OutputChannelType(format, options.depth, source ? source->stored.type : ChannelType(image.depth));
}

namespace {

// OpenImageIO's write progress, handed on; the write is never cut short from here.
bool ReportWrite(void* data, float portion) {
  const auto* progress = static_cast<const std::function<void(float)>*>(data);
  if (*progress) (*progress)(portion);
  return false;
}

// The bits per sample of a DPX file written in `type`: a DPX source's own (10, 12) where the
// type is the source's; the format's usual 10 for float pixels; else the type's size.
int DpxBits(OIIO::TypeDesc type, const ImageFile* source, const WriteOptions& options) {
  if (type == OIIO::TypeDesc::UINT8) return 8;
  if (source && !options.depth) {
    if (source->format == "dpx" && source->stored.type == type) {
      return source->source_spec.get_int_attribute("oiio:BitsPerSample", 16);
    }
    if (source->stored.type.is_floating_point()) return 10;
  }
  return 16;
}

}  // namespace

WriteNotes WriteImageFile(const fs::path& file, const preview::ArgbImage& image, const ImageFile* source,
                          const WriteOptions& options) {
  WriteNotes notes;
  std::unique_ptr<OIIO::ImageOutput> output = OIIO::ImageOutput::create(file.string());
  OIIO::geterror();
  const std::string format = output ? output->format_name() : "";
  if (!IsSupportedFormat(format)) throw CliError("cannot write " + file.string() + ": " + kUnsupportedOutput);
  if (options.depth) CheckOutputDepth(file.string(), format, *options.depth);
  if (options.compression) CheckCompression(file.string(), format, *options.compression);
  if (source && (source->image.width != image.width || source->image.height != image.height)) source = nullptr;

  const OIIO::TypeDesc type =
      OutputChannelType(format, options.depth, source ? source->stored.type : ChannelType(image.depth));
  // The space the module's pixels are in, and the one the file gets: after a render in linear
  // light, integer files are encoded back with the source's own curve (sRGB for a linear source)
  // and float files keep linear light.
  const ColourSpace rendered_space =
      source ? (source->linear ? ColourSpace::kLinear : source->colour_space) : DefaultColourSpace(image.depth);
  ColourSpace file_space = rendered_space;
  if (source && source->linear) {
    file_space = type.is_floating_point()                         ? ColourSpace::kLinear
                 : source->colour_space == ColourSpace::kLinear ? ColourSpace::kSrgb
                                                                  : source->colour_space;
  }
  // OpenImageIO reads every EXR as linear (whatever its tags say), as OpenEXR's own tools and
  // compositors take it: an EXR gets linear light, decoded when the render's values are encoded
  // with a curve this program knows.
  if (format == "openexr") {
    file_space = rendered_space == ColourSpace::kOther ? ColourSpace::kOther : ColourSpace::kLinear;
    notes.undecoded_in_exr = source && rendered_space == ColourSpace::kOther;
  }
  notes.encoding = ColourSpaceName(rendered_space);
  if (source && rendered_space != ColourSpace::kLinear && rendered_space != ColourSpace::kOther &&
      type.is_floating_point()) {
    (format == "openexr" ? notes.encoded_decoded_for_exr : notes.encoded_in_float_tiff) = true;
  }
  // OpenEXR stores colour premultiplied; a TIFF file written from one that was stays so.
  const bool associated = format == "openexr" ||
                          (format == "tiff" && source && source->format == "tiff" && source->stored.associated);

  const Layout layout = ChooseLayout(source, image, format, type, options.channels, notes);
  const bool premultiply = associated && layout.alpha >= 0;
  const size_t channels = layout.names.size();
  const size_t count = static_cast<size_t>(image.width) * static_cast<size_t>(image.height);
  std::vector<unsigned char> pixels(count * channels * type.size());
  // Integers written premultiplied at their own depth are premultiplied as integers, exactly.
  const bool premultiply_as_stored = premultiply && file_space == rendered_space &&
                                     image.depth != PixelDepth::kArgbFloat && type == ChannelType(image.depth);
  if (premultiply_as_stored) {
    VisitChannel(image.depth, [&](auto zero) {
      using T = decltype(zero);
      std::vector<T> staged = ToFileLayout<T>(image, layout, true);
      ConvertValues(ChannelType(image.depth), staged.data(), type, pixels.data(), staged.size());
    });
  } else if (premultiply || file_space != rendered_space) {
    // Normalised float: colour conversion and premultiplication happen there.
    preview::ArgbImage colour = ToFloat(image);
    ConvertColour(colour, rendered_space, file_space);
    std::vector<float> staged = ToFileLayout<float>(colour, layout, premultiply);
    ConvertValues(OIIO::TypeDesc::FLOAT, staged.data(), type, pixels.data(), staged.size());
  } else {
    VisitChannel(image.depth, [&](auto zero) {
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
  TagColourSpace(spec, format, file_space, source ? &source->source_spec : nullptr);
  if (!associated) spec.attribute("oiio:UnassociatedAlpha", 1);
  // OpenImageIO writes a half TIFF as float unless asked (not every reader knows half TIFFs).
  if (format == "tiff" && type == OIIO::TypeDesc::HALF) spec.attribute("tiff:half", 1);
  // zlib level 1 compresses a frame several times faster than the library's default of 6, for
  // files a little larger; 9 gives the smallest.
  if (format == "png") spec.attribute("png:compressionLevel", options.png == PngCompression::kFast ? 1 : 9);
  if (format == "dpx") spec.attribute("oiio:BitsPerSample", DpxBits(type, source, options));
  if (options.compression) {
    spec.attribute("compression", *options.compression);
  } else if (format == "openexr" && !(source && source->format == format)) {
    // zlib level 1 compresses several times faster than OpenEXR's default level, for files a
    // little larger (as for PNG above); every reader reads it as any zip file.
    spec.attribute("compression", "zip:1");
  }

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
  const bool keeps_parts = source && !source->parts.empty() && KeepsParts(source->format, format);
  if (source && !source->parts.empty() && !keeps_parts) {
    for (const KeptPart& part : source->parts) notes.dropped_parts.push_back(part.label);
  }
  // OpenEXR holds the primaries once for all parts (every part's header must agree): where the
  // other parts say none, the rendered part says none either.
  if (keeps_parts && format == "openexr" &&
      std::none_of(source->parts.begin(), source->parts.end(),
                   [](const KeptPart& part) { return part.spec.find_attribute("chromaticities") != nullptr; })) {
    spec.erase_attribute("chromaticities");
  }

  CreateFolders(file);
  SiblingTempFile temp(file);
  auto fail = [&](const std::string& why) { return CliError("cannot write " + file.string() + ": " + FirstLine(why)); };
  // Compression and the file's own layout run on OpenImageIO's threads (every core by default).
  output->threads(0);
  void* progress = const_cast<std::function<void(float)>*>(&options.progress);
  if (keeps_parts) {
    if (!WriteWithParts(*output, temp.path().string(), spec, written_type, pixels.data(), source->parts,
                        source->part_index, ReportWrite, progress)) {
      throw fail(output->geterror());
    }
  } else {
    if (!output->open(temp.path().string(), spec)) throw fail(output->geterror());
    if (!output->write_image(written_type, pixels.data(), OIIO::AutoStride, OIIO::AutoStride, OIIO::AutoStride,
                             ReportWrite, progress)) {
      throw fail(output->geterror());
    }
  }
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
