// OpenImageIO reads every channel in the depth's own type; the copy into the module's ARGB
// layout picks red, green, blue and alpha out of whatever the file holds. Alpha association is
// handled here and nowhere else: PNG and TIFF are read and written with OpenImageIO's
// unassociated-alpha option so that integer values reach the module exactly as stored.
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

#include "cli_error.h"
#include "exr_header_check.h"

namespace smeartrace::cli {
namespace fs = std::filesystem;
namespace {

// Keeps the text before the first newline, or the whole text if there is none; an empty message,
// or one that starts with a newline, becomes "unknown error".
std::string FirstLine(std::string text) {
  text = text.substr(0, text.find('\n'));
  return text.empty() ? "unknown error" : text;
}

// The type of the in-memory buffer for reads and writes; float depth, and any value not listed,
// falls through to FLOAT.
OIIO::TypeDesc ChannelType(PixelDepth depth) {
  switch (depth) {
    case PixelDepth::kArgb8: return OIIO::TypeDesc::UINT8;
    case PixelDepth::kArgb16: return OIIO::TypeDesc::UINT16;
    case PixelDepth::kArgbFloat: break;
  }
  return OIIO::TypeDesc::FLOAT;
}

// Names as OIIO's format_name reports them; the empty name left by a failed writer look-up is
// refused like any other.
bool IsSupportedFormat(const std::string& format) {
  return format == "png" || format == "tiff" || format == "openexr";
}

// Which file channels become red, green, blue and alpha (-1: none, the image is opaque).
struct ChannelMap {
  // Channel 0 serves every colour until MapChannels fills these in.
  std::array<int, 3> rgb{0, 0, 0};
  int alpha = -1;
};

// A spec with no alpha has alpha_channel -1, which passes the upper-bound test and stays -1. The
// first three other channels in file order become red, green and blue. With fewer, the first one
// is copied to all three: a grey+alpha file (2 channels, alpha 1) maps to rgb {0,0,0}. An
// alpha-only file maps colour to channel 0, the alpha itself.
ChannelMap MapChannels(const OIIO::ImageSpec& spec) {
  ChannelMap map;
  map.alpha = spec.alpha_channel < spec.nchannels ? spec.alpha_channel : -1;
  std::vector<int> colour;
  for (int c = 0; c < spec.nchannels && colour.size() < 3; ++c) {
    if (c != map.alpha) colour.push_back(c);
  }
  if (colour.size() < 3) colour.assign(3, colour.empty() ? 0 : colour[0]);  // grey
  std::copy(colour.begin(), colour.end(), map.rgb.begin());
  return map;
}

// `source` is packed and interleaved with `channels` values per pixel; the output is written as
// A,R,G,B, and a file without alpha gets `opaque` (ChannelMax) in every pixel.
template <class T>
void CopyToArgb(const T* source, int channels, const ChannelMap& map, T opaque, ArgbImage& image) {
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

// Premultiplied to straight colour. Where alpha is zero the colour cannot be recovered and is
// kept as stored.
template <class T>
void Unpremultiply(ArgbImage& image) {
  // Integer depths scale colour back by max/alpha, round, and clamp at max. At 8 bits, alpha 128
  // and colour 64 give 64*255/128 = 127.5, rounded to 128. Colour above alpha would exceed max and
  // is clamped. Float divides without clamping, so values above 1 stay.
  const double max = ChannelMax(image.depth);
  for (int32_t y = 0; y < image.height; ++y) {
    T* p = reinterpret_cast<T*>(image.row(y));
    for (int32_t x = 0; x < image.width; ++x, p += 4) {
      if (p[0] == T(0)) continue;
      for (int c = 1; c < 4; ++c) {
        if constexpr (std::is_floating_point_v<T>) {
          p[c] = p[c] / p[0];
        } else {
          p[c] = static_cast<T>(std::min(max, std::round(double(p[c]) * max / double(p[0]))));
        }
      }
    }
  }
}

template <class T>
std::vector<T> ToRgba(const ArgbImage& image) {
  std::vector<T> rgba(static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 4);
  T* out = rgba.data();
  for (int32_t y = 0; y < image.height; ++y) {
    const T* p = reinterpret_cast<const T*>(image.row(y));
    for (int32_t x = 0; x < image.width; ++x, p += 4, out += 4) {
      out[0] = p[1];
      out[1] = p[2];
      out[2] = p[3];
      out[3] = p[0];
    }
  }
  return rgba;
}

// Normalised, premultiplied float RGBA, as EXR stores colour.
template <class T>
std::vector<float> ToPremultipliedRgba(const ArgbImage& image) {
  // At 8 bits, alpha 128 becomes 128/255 ≈ 0.502, and red 255 becomes 1.0 * 0.502; the colour is
  // multiplied by the normalised alpha after both are normalised.
  const float scale = 1.0f / ChannelMax(image.depth);
  std::vector<float> rgba(static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 4);
  float* out = rgba.data();
  for (int32_t y = 0; y < image.height; ++y) {
    const T* p = reinterpret_cast<const T*>(image.row(y));
    for (int32_t x = 0; x < image.width; ++x, p += 4, out += 4) {
      const float a = float(p[0]) * scale;
      out[0] = float(p[1]) * scale * a;
      out[1] = float(p[2]) * scale * a;
      out[2] = float(p[3]) * scale * a;
      out[3] = a;
    }
  }
  return rgba;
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

// libpng reports a damaged file on standard error by itself before OpenImageIO gets to report
// it, and warns there about harmless things such as well-known colour profiles. While a PNG is
// read, standard error is pointed at /dev/null, so the renderer's one-line message is the only
// one. Reads on several threads share one redirection; the progress bar may skip a redraw.
class LibpngSilencer {
 public:
  // `users_` counts live silencers across threads. Only the first one saves stderr with dup and
  // points descriptor 2 at /dev/null. If dup fails, saved_ stays -1, nothing is redirected, and
  // the destructor restores nothing. The fflush makes text already buffered reach the real stream
  // before the switch.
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
  // Only the last silencer to go restores the saved descriptor. It flushes first, so anything
  // buffered while silenced goes to /dev/null instead of leaking afterwards.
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
  // Static, so the count and the saved descriptor are shared by every silencer on every thread.
  static inline std::mutex mutex_;
  static inline int users_ = 0;
  static inline int saved_ = -1;
};

// A temporary file beside the target; removed on destruction unless committed by rename.
class SiblingTempFile {
 public:
  // Names such as ".out.png.<pid>-<n>.tmp" in the target's own directory, so the later rename
  // stays on one file system. O_EXCL makes creation fail on an existing name, and EEXIST moves on
  // to the next counter value; any other error throws. The file is left empty and closed, and only
  // its path is kept.
  explicit SiblingTempFile(const fs::path& target) : target_(target) {
    static std::atomic<unsigned> counter{0};
    const fs::path dir = target.has_parent_path() ? target.parent_path() : fs::path(".");
    for (;;) {
      const fs::path candidate = dir / ("." + target.filename().string() + "." + std::to_string(::getpid()) + "-" +
                                        std::to_string(counter++) + ".tmp");
      // Created with the usual permissions (the umask applies), so the renamed file has them too.
      const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
      if (fd >= 0) {
        ::close(fd);
        path_ = candidate;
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
  // Rename replaces an existing target. Clearing path_ only after success keeps the destructor
  // from removing the committed file, and on failure the destructor still removes the temporary.
  void Commit() {
    std::error_code error;
    fs::rename(path_, target_, error);
    if (error) throw CliError("cannot write " + target_.string() + ": " + error.message());
    path_.clear();
  }

 private:
  fs::path target_;
  fs::path path_;
};

}  // namespace

// Checks run in order: existence, directory, the EXR header sizes, opening, format, pixel type,
// volume, empty size and the pixel limit. Pixels are read only after all of them pass.
ImageFile ReadImageFile(const fs::path& file, uint64_t max_pixels) {
  std::error_code error;
  const fs::file_status status = fs::status(file, error);
  if (!fs::exists(status)) throw CliError("cannot read " + file.string() + ": no such file");
  if (fs::is_directory(status)) throw CliError("cannot read " + file.string() + ": it is a directory");

  std::string extension = file.extension().string();
  // Lower-cased so that ".PNG" also silences libpng.
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // Lives until the function returns, so the open and the pixel read are both covered.
  const LibpngSilencer silence(extension == ".png");
  CheckExrHeaderSizes(file);

  OIIO::ImageSpec config;
  // Asks the reader to leave alpha unassociated; whether it did is checked again in `associated`
  // below.
  config.attribute("oiio:UnassociatedAlpha", 1);
  std::unique_ptr<OIIO::ImageInput> input = OIIO::ImageInput::open(file.string(), &config);
  if (!input) throw CliError("cannot read " + file.string() + ": " + FirstLine(OIIO::geterror()));

  ImageFile result;
  result.format = input->format_name();
  result.source_spec = input->spec();
  const OIIO::ImageSpec& spec = result.source_spec;
  if (!IsSupportedFormat(result.format)) {
    throw CliError("unsupported image format \"" + result.format + "\" in " + file.string() +
                   " (use PNG, TIFF or EXR)");
  }

  PixelDepth depth;
  switch (spec.format.basetype) {
    case OIIO::TypeDesc::UINT8: depth = PixelDepth::kArgb8; break;
    case OIIO::TypeDesc::UINT16: depth = PixelDepth::kArgb16; break;
    case OIIO::TypeDesc::HALF:
    case OIIO::TypeDesc::FLOAT:
    case OIIO::TypeDesc::DOUBLE: depth = PixelDepth::kArgbFloat; break;
    default:
      throw CliError("unsupported pixel type \"" + std::string(spec.format.c_str()) + "\" in " + file.string() +
                     " (use 8 or 16 bits, or float)");
  }
  if (spec.depth > 1) throw CliError("unsupported volume image " + file.string());
  if (spec.width <= 0 || spec.height <= 0) throw CliError("cannot read " + file.string() + ": it holds no pixels");
  // Multiplied in 64 bits: 100000 x 100000 = 10^10 would overflow two ints.
  const uint64_t pixels = static_cast<uint64_t>(spec.width) * static_cast<uint64_t>(spec.height);
  if (pixels > max_pixels) {
    throw CliError(file.string() + " is " + std::to_string(spec.width) + " x " + std::to_string(spec.height) +
                   " pixels, more than the limit of " + std::to_string(max_pixels) + " (raise it with --max-pixels)");
  }

  result.image = ArgbImage(depth, spec.width, spec.height);
  const ChannelMap map = MapChannels(spec);
  // Colour counts as premultiplied only where there is alpha and either the file is EXR or the
  // reader reports that it did not keep alpha unassociated. Those images are unpremultiplied after
  // the copy.
  const bool associated =
      map.alpha >= 0 && (result.format == "openexr" || spec.get_int_attribute("oiio:UnassociatedAlpha", 0) == 0);

  ByDepth(depth, [&](auto zero) {
    using T = decltype(zero);
    std::vector<T> buffer(static_cast<size_t>(spec.width) * static_cast<size_t>(spec.height) *
                          static_cast<size_t>(spec.nchannels));
    // Every channel is read, converted by OIIO to T; HALF and DOUBLE files arrive as float here.
    if (!input->read_image(0, 0, 0, spec.nchannels, ChannelType(depth), buffer.data())) {
      throw CliError("cannot read " + file.string() + ": " + FirstLine(input->geterror()));
    }
    CopyToArgb<T>(buffer.data(), spec.nchannels, map, static_cast<T>(ChannelMax(depth)), result.image);
    if (associated) Unpremultiply<T>(result.image);
  });
  return result;
}

// Checks before any render that writing can succeed: the target is not a directory, its extension
// names a supported format, the parent exists and is a directory, and a new file can be created
// there. The probe file is removed again when `probe` goes out of scope.
std::string CheckOutputFile(const fs::path& file) {
  std::error_code error;
  if (fs::is_directory(file, error)) throw CliError("cannot write " + file.string() + ": it is a directory");
  std::unique_ptr<OIIO::ImageOutput> output = OIIO::ImageOutput::create(file.string());
  // Clears the message a failed look-up leaves, so it cannot surface in a later geterror.
  OIIO::geterror();  // a failed look-up leaves a message behind
  const std::string format = output ? output->format_name() : "";
  if (!IsSupportedFormat(format)) {
    throw CliError("cannot write " + file.string() + ": unsupported output format (use .png, .tif, .tiff or .exr)");
  }
  const fs::path dir = file.has_parent_path() ? file.parent_path() : fs::path(".");
  if (!fs::exists(dir, error)) throw CliError("cannot write " + file.string() + ": no directory " + dir.string());
  if (!fs::is_directory(dir, error)) throw CliError("cannot write " + file.string() + ": " + dir.string() + " is not a directory");
  SiblingTempFile probe(file);  // throws when the directory refuses new files
  return format;
}

// Pixels go to a sibling temporary, which is renamed over the target only after write and close
// succeed. Any failure throws and leaves an existing target as it was.
void WriteImageFile(const fs::path& file, const ArgbImage& image, const ImageFile* source, PngCompression png) {
  std::unique_ptr<OIIO::ImageOutput> output = OIIO::ImageOutput::create(file.string());
  OIIO::geterror();
  const std::string format = output ? output->format_name() : "";
  if (!IsSupportedFormat(format)) {
    throw CliError("cannot write " + file.string() + ": unsupported output format (use .png, .tif, .tiff or .exr)");
  }

  OIIO::TypeDesc type = ChannelType(image.depth);
  // PNG has no float channels, so float images are stored as 16-bit and converted by OIIO from the
  // float buffer given to write_image.
  if (format == "png" && image.depth == PixelDepth::kArgbFloat) type = OIIO::TypeDesc::UINT16;
  if (format == "openexr") {
    // EXR is written as half only when the source was a half EXR; every other source is written as
    // float.
    const bool half_source = source && source->format == "openexr" && source->source_spec.format == OIIO::TypeDesc::HALF;
    type = half_source ? OIIO::TypeDesc::HALF : OIIO::TypeDesc::FLOAT;
  }

  OIIO::ImageSpec spec(image.width, image.height, 4, type);
  spec.channelnames = {"R", "G", "B", "A"};
  spec.alpha_channel = 3;
  // Metadata is carried over only between files of the same format, minus the bit depth and alpha
  // flag, which the new spec decides. The data and display windows are copied in every case.
  if (source) {
    const OIIO::ImageSpec& s = source->source_spec;
    if (source->format == format) {
      spec.extra_attribs = s.extra_attribs;
      spec.erase_attribute("oiio:BitsPerSample");
      spec.erase_attribute("oiio:UnassociatedAlpha");
    }
    spec.x = s.x;
    spec.y = s.y;
    spec.full_x = s.full_x;
    spec.full_y = s.full_y;
    spec.full_width = s.full_width;
    spec.full_height = s.full_height;
  }
  // PNG and TIFF receive straight colour; EXR receives the premultiplied buffer instead.
  if (format != "openexr") spec.attribute("oiio:UnassociatedAlpha", 1);
  // zlib level 1 compresses a frame several times faster than the library's default of 6, for
  // files a little larger; 9 gives the smallest.
  if (format == "png") spec.attribute("png:compressionLevel", png == PngCompression::kFast ? 1 : 9);

  SiblingTempFile temp(file);
  auto fail = [&](const std::string& why) { return CliError("cannot write " + file.string() + ": " + FirstLine(why)); };
  if (!output->open(temp.path().string(), spec)) throw fail(output->geterror());
  bool written;
  if (format == "openexr") {
    const std::vector<float> rgba =
        ByDepth(image.depth, [&](auto zero) { return ToPremultipliedRgba<decltype(zero)>(image); });
    // Always handed over as float; OIIO converts to half when the spec asks for it.
    written = output->write_image(OIIO::TypeDesc::FLOAT, rgba.data());
  } else {
    written = ByDepth(image.depth, [&](auto zero) {
      const auto rgba = ToRgba<decltype(zero)>(image);
      return output->write_image(ChannelType(image.depth), rgba.data());
    });
  }
  if (!written) throw fail(output->geterror());
  if (!output->close()) throw fail(output->geterror());
  temp.Commit();
}

}  // namespace smeartrace::cli
