// Render: the source image turned into the engine's pixels (alpha first, rows from the top,
// colour un-premultiplied), the path mapped onto them, one engine call, and the result written
// back into the render window in the host's layout. The whole source is read, never a tile: the
// smear reaches far along the path.
#include "render.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "control_settings.h"
#include "host_suites.h"
#include "host_threads.h"
#include "ofx_error.h"
#include "path_mapping.h"
#include "premultiplication.h"
#include "smeartrace_engine.h"

namespace smeartrace::ofx {
namespace {

// An image fetched from a clip, released when it goes.
class ClipImage {
 public:
  ClipImage(OfxImageClipHandle clip, OfxTime time) {
    if (Suites().effect->clipGetImage(clip, time, nullptr, &handle_) != kOfxStatOK) handle_ = nullptr;
    if (!handle_) return;
    data = static_cast<uint8_t*>(GetPointer(handle_, kOfxImagePropData));
    for (int i = 0; i < 4; ++i) bounds[i] = GetInt(handle_, kOfxImagePropBounds, i);
    row_bytes = GetInt(handle_, kOfxImagePropRowBytes);
    depth = GetString(handle_, kOfxImageEffectPropPixelDepth);
    components = GetString(handle_, kOfxImageEffectPropComponents);
    premultiplied = GetString(handle_, kOfxImageEffectPropPreMultiplication) == kOfxImagePreMultiplied;
  }
  ~ClipImage() {
    if (handle_) Suites().effect->clipReleaseImage(handle_);
  }
  ClipImage(const ClipImage&) = delete;
  ClipImage& operator=(const ClipImage&) = delete;

  bool fetched() const { return handle_ != nullptr; }
  bool present() const { return handle_ && data; }
  int width() const { return bounds[2] - bounds[0]; }
  int height() const { return bounds[3] - bounds[1]; }
  // Pixel (x, y) in the host's coordinates (rows bottom-up).
  uint8_t* At(int x, int y, int bytes_per_pixel) const {
    return data + static_cast<std::ptrdiff_t>(y - bounds[1]) * row_bytes +
           static_cast<std::ptrdiff_t>(x - bounds[0]) * bytes_per_pixel;
  }

  uint8_t* data = nullptr;
  int bounds[4] = {0, 0, 0, 0};
  int row_bytes = 0;
  std::string depth, components;
  bool premultiplied = false;

 private:
  OfxPropertySetHandle handle_ = nullptr;
};

std::optional<PixelDepth> DepthOf(const std::string& depth) {
  if (depth == kOfxBitDepthByte) return PixelDepth::kArgb8;
  if (depth == kOfxBitDepthShort) return PixelDepth::kArgb16;
  if (depth == kOfxBitDepthFloat) return PixelDepth::kArgbFloat;
  return std::nullopt;
}

// The engine's own image: alpha first, rows from the top.
struct ArgbPixels {
  ArgbPixels(int w, int h, PixelDepth d)
      : width(w), height(h), depth(d), bytes(static_cast<size_t>(w) * static_cast<size_t>(h) * BytesPerPixel(d)) {}
  ImageView view() {
    return {bytes.data(), width * BytesPerPixel(depth), width, height, depth};
  }
  int width, height;
  PixelDepth depth;
  std::vector<uint8_t> bytes;
};

template <class T>
void ReadSource(const ClipImage& image, ArgbPixels& pixels) {
  for (int row = 0; row < pixels.height; ++row) {
    const int y = image.bounds[3] - 1 - row;
    auto* to = reinterpret_cast<T*>(pixels.view().row(row));
    const auto* from = reinterpret_cast<const T*>(image.At(image.bounds[0], y, 4 * sizeof(T)));
    for (int x = 0; x < pixels.width; ++x, to += 4, from += 4) {
      to[0] = from[3];
      to[1] = from[0];
      to[2] = from[1];
      to[3] = from[2];
      if (image.premultiplied) Unpremultiply(to);
    }
  }
}

// Writes the render window: engine pixels where the source was, transparent black elsewhere.
template <class T>
void WriteOutput(const ArgbPixels& pixels, const int source_bounds[4], bool premultiply, const int window[4],
                 const ClipImage& output) {
  ArgbPixels& p = const_cast<ArgbPixels&>(pixels);
  for (int y = window[1]; y < window[3]; ++y) {
    for (int x = window[0]; x < window[2]; ++x) {
      T* to = reinterpret_cast<T*>(output.At(x, y, 4 * sizeof(T)));
      const bool inside = x >= source_bounds[0] && x < source_bounds[2] && y >= source_bounds[1] && y < source_bounds[3];
      if (!inside) {
        std::fill(to, to + 4, T(0));
        continue;
      }
      T argb[4];
      std::memcpy(argb, p.view().row(source_bounds[3] - 1 - y) + static_cast<size_t>(x - source_bounds[0]) * 4 * sizeof(T),
                  sizeof argb);
      if (premultiply) Premultiply(argb);
      to[0] = argb[1];
      to[1] = argb[2];
      to[2] = argb[3];
      to[3] = argb[0];
    }
  }
}

template <class F>
void ByDepth(PixelDepth depth, F&& f) {
  switch (depth) {
    case PixelDepth::kArgb8: return f(uint8_t{});
    case PixelDepth::kArgb16: return f(uint16_t{});
    case PixelDepth::kArgbFloat: return f(float{});
  }
}

bool ScaleUsable(double scale) { return std::isfinite(scale) && scale > 0.0; }

}  // namespace

OfxStatus Render(Instance& instance, OfxPropertySetHandle in_args) {
  const OfxTime time = GetDouble(in_args, kOfxPropTime);
  const double scale_x = GetDouble(in_args, kOfxImageEffectPropRenderScale, 0, 1.0);
  const double scale_y = GetDouble(in_args, kOfxImageEffectPropRenderScale, 1, 1.0);
  int window[4];
  for (int i = 0; i < 4; ++i) window[i] = GetInt(in_args, kOfxImageEffectPropRenderWindow, i);

  const ClipImage output(instance.output, time);
  if (!output.fetched()) throw OfxError(kOfxStatFailed, "Smeartrace: the host gave no output image");
  if (output.width() <= 0 || output.height() <= 0) return kOfxStatOK;  // nothing to write
  if (!output.present()) throw OfxError(kOfxStatFailed, "Smeartrace: the host gave an output image without pixels");
  const std::optional<PixelDepth> depth = DepthOf(output.depth);
  if (!depth || output.components != kOfxImageComponentRGBA)
    throw OfxError(kOfxStatErrImageFormat, "Smeartrace: only RGBA images of 8, 16 or 32-bit float are supported, not " +
                                               output.components + " " + output.depth);
  const ClipImage source(instance.source, time);
  if (source.present() && (source.depth != output.depth || source.components != output.components))
    throw OfxError(kOfxStatErrImageFormat, "Smeartrace: the source is " + source.components + " " + source.depth +
                                               " but the output is " + output.components + " " + output.depth);
  // Only inside the output's bounds, whatever window the host asked for.
  window[0] = std::max(window[0], output.bounds[0]);
  window[1] = std::max(window[1], output.bounds[1]);
  window[2] = std::min(window[2], output.bounds[2]);
  window[3] = std::min(window[3], output.bounds[3]);
  if (window[0] >= window[2] || window[1] >= window[3]) return kOfxStatOK;

  int source_bounds[4] = {0, 0, 0, 0};
  if (source.present() && source.width() > 0 && source.height() > 0) std::copy(source.bounds, source.bounds + 4, source_bounds);
  const int width = source_bounds[2] - source_bounds[0];
  const int height = source_bounds[3] - source_bounds[1];

  ArgbPixels input(width, height, *depth);
  ByDepth(*depth, [&](auto t) {
    if (width > 0) ReadSource<decltype(t)>(source, input);
  });
  ArgbPixels rendered = input;

  const CanonicalPath path = instance.params.PathAt(time);
  const ControlValues values = instance.params.ValuesAt(time);
  std::string problem;
  if (!ScaleUsable(scale_x) || !ScaleUsable(scale_y)) {
    problem = "Smeartrace: the host asked for a render at scale " + std::to_string(scale_x) + " x " +
              std::to_string(scale_y) + "; the image is left unchanged";
  } else if (!IsFinite(path)) {
    problem = "Smeartrace: a vertex of the path is not a number; the image is left unchanged";
  }
  if (!problem.empty()) PostMessage(instance.effect, kOfxMessageWarning, problem);

  if (problem.empty() && width > 0 && height > 0 && path.vertices.size() >= 2) {
    PixelGrid grid;
    grid.scale_x = scale_x;
    grid.scale_y = scale_y;
    grid.pixel_aspect = 1.0;
    OfxPropertySetHandle clip_props = nullptr;
    if (Suites().effect->clipGetPropertySet(instance.source, &clip_props) == kOfxStatOK) {
      const double par = GetDouble(clip_props, kOfxImagePropPixelAspectRatio, 0, 1.0);
      if (std::isfinite(par) && par > 0.0) grid.pixel_aspect = par;
    }
    grid.left = source_bounds[0];
    grid.top = source_bounds[3];
    const std::vector<PF_PathVertex> vertices = ToLayerPixels(path, grid);
    const BlurSettings settings = MakeBlurSettings(static_cast<float>(scale_x), values);

    std::optional<HostThreads> host_threads;
    ExecutionOptions options;
    if (HostThreads::Usable(Suites().threads)) {
      host_threads.emplace(*Suites().threads);
      options.pool = &*host_threads;
    }
    RunBlurEngine(*depth, {}, vertices, input.view(), rendered.view(), settings, options);
  }

  ByDepth(*depth, [&](auto t) { WriteOutput<decltype(t)>(rendered, source_bounds, source.premultiplied, window, output); });
  return kOfxStatOK;
}

OfxStatus IsIdentity(Instance& instance, OfxPropertySetHandle in_args, OfxPropertySetHandle out_args) {
  const OfxTime time = GetDouble(in_args, kOfxPropTime);
  const CanonicalPath path = instance.params.PathAt(time);
  const ControlValues values = instance.params.ValuesAt(time);
  if (path.vertices.size() >= 2 && values[kParamBlurAmount] != 0.0) return kOfxStatReplyDefault;
  SetString(out_args, kOfxPropName, kOfxImageEffectSimpleSourceClipName);
  SetDouble(out_args, kOfxPropTime, time);
  return kOfxStatOK;
}

OfxStatus GetRegionsOfInterest(Instance& instance, OfxPropertySetHandle in_args, OfxPropertySetHandle out_args) {
  OfxRectD rod{0, 0, 0, 0};
  if (Suites().effect->clipGetRegionOfDefinition(instance.source, GetDouble(in_args, kOfxPropTime), &rod) != kOfxStatOK)
    return kOfxStatReplyDefault;
  const std::string name = std::string("OfxImageClipPropRoI_") + kOfxImageEffectSimpleSourceClipName;
  const double rect[4] = {rod.x1, rod.y1, rod.x2, rod.y2};
  Suites().property->propSetDoubleN(out_args, name.c_str(), 4, rect);
  return kOfxStatOK;
}

OfxStatus GetClipPreferences(Instance& instance, OfxPropertySetHandle out_args) {
  // The output keeps the source's alpha convention: premultiplied pixels come back premultiplied.
  OfxPropertySetHandle clip_props = nullptr;
  Check(Suites().effect->clipGetPropertySet(instance.source, &clip_props));
  const std::string premultiplication = GetString(clip_props, kOfxImageEffectPropPreMultiplication, 0, kOfxImageOpaque);
  SetString(out_args, kOfxImageEffectPropPreMultiplication, premultiplication.c_str());
  return kOfxStatOK;
}

}  // namespace smeartrace::ofx
