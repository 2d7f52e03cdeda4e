// Render: the source image turned into the engine's pixels (alpha first, rows from the top,
// colour un-premultiplied, colour under zero alpha as 0 unless kept), the path mapped onto them,
// one engine call that reports progress to the host and stops when the host aborts, and the
// result written back into the render window in the host's layout. The whole source is read,
// never a tile: the smear reaches far along the path.
#include "render.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "control_settings.h"
#include "host_suites.h"
#include "host_threads.h"
#include "ofx_error.h"
#include "path_mapping.h"
#include "pixel_depth.h"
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
    // Where the pixels lie must be read whole: a bound or the row length guessed would address
    // memory the host never gave.
    const OfxPropertySuiteV1& props = *Suites().property;
    readable = props.propGetIntN(handle_, kOfxImagePropBounds, 4, bounds) == kOfxStatOK &&
               props.propGetInt(handle_, kOfxImagePropRowBytes, 0, &row_bytes) == kOfxStatOK;
    if (!readable) std::fill(bounds, bounds + 4, 0);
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
  bool present() const { return handle_ && data && readable; }
  // Widths and heights in 64 bits: bounds far apart overflow an int.
  int64_t width() const { return int64_t{bounds[2]} - bounds[0]; }
  int64_t height() const { return int64_t{bounds[3]} - bounds[1]; }
  // Rows at least as long as their pixels (either way up), as the host must lay them out.
  bool RowsHold(int bytes_per_pixel) const {
    return width() <= 0 || (row_bytes != INT32_MIN && std::abs(int64_t{row_bytes}) >= width() * bytes_per_pixel);
  }
  // Pixel (x, y) in the host's coordinates (rows bottom-up).
  uint8_t* At(int x, int y, int bytes_per_pixel) const {
    return data + static_cast<std::ptrdiff_t>(y - bounds[1]) * row_bytes +
           static_cast<std::ptrdiff_t>(x - bounds[0]) * bytes_per_pixel;
  }

  uint8_t* data = nullptr;
  bool readable = false;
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

// Clears the colour under alpha 0 as the renderer hands pixels over (ClearHiddenColour), and
// marks the pixels that had some.
template <class T>
std::vector<uint8_t> ZeroHiddenColour(ArgbPixels& pixels) {
  std::vector<uint8_t> hidden(static_cast<size_t>(pixels.width) * static_cast<size_t>(pixels.height));
  for (int row = 0; row < pixels.height; ++row) {
    auto* p = reinterpret_cast<T*>(pixels.view().row(row));
    uint8_t* marks = hidden.data() + static_cast<size_t>(row) * static_cast<size_t>(pixels.width);
    for (int x = 0; x < pixels.width; ++x, p += 4) marks[x] = ClearHiddenColour(p);
  }
  return hidden;
}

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

// Writes the render window: engine pixels where the source was, transparent black elsewhere. A
// pixel whose hidden colour was set to 0 (marked in `hidden`, which may be empty) and that the
// engine left as it was handed over gets the source's pixel back, as the renderer keeps what the
// effect did not touch.
template <class T>
void WriteOutput(const ArgbPixels& pixels, const ArgbPixels& handed, const std::vector<uint8_t>& hidden,
                 const ClipImage& source, const int source_bounds[4], bool premultiply, const int window[4],
                 const ClipImage& output) {
  ArgbPixels& p = const_cast<ArgbPixels&>(pixels);
  ArgbPixels& in = const_cast<ArgbPixels&>(handed);
  const int width = source_bounds[2] - source_bounds[0];
  for (int y = window[1]; y < window[3]; ++y) {
    for (int x = window[0]; x < window[2]; ++x) {
      T* to = reinterpret_cast<T*>(output.At(x, y, 4 * sizeof(T)));
      const bool inside = x >= source_bounds[0] && x < source_bounds[2] && y >= source_bounds[1] && y < source_bounds[3];
      if (!inside) {
        std::fill(to, to + 4, T(0));
        continue;
      }
      const int row = source_bounds[3] - 1 - y;
      const size_t offset = static_cast<size_t>(x - source_bounds[0]) * 4 * sizeof(T);
      const size_t index = static_cast<size_t>(row) * static_cast<size_t>(width) + static_cast<size_t>(x - source_bounds[0]);
      if (!hidden.empty() && hidden[index] && std::memcmp(p.view().row(row) + offset, in.view().row(row) + offset, 4 * sizeof(T)) == 0) {
        std::memcpy(to, source.At(x, y, 4 * sizeof(T)), 4 * sizeof(T));
        continue;
      }
      T argb[4];
      std::memcpy(argb, p.view().row(row) + offset, sizeof argb);
      if (premultiply) Premultiply(argb);
      to[0] = argb[1];
      to[1] = argb[2];
      to[2] = argb[3];
      to[3] = argb[0];
    }
  }
}

bool ScaleUsable(double scale) { return std::isfinite(scale) && scale > 0.0; }

// The first control whose value is not a finite number (a host may not hold a value within the
// declared range), or null.
const ControlInfo* NonFiniteControl(const ControlValues& values) {
  for (const ControlInfo& control : ControlTable()) {
    if (control.type != ControlType::kPath && !std::isfinite(values[static_cast<size_t>(control.index)])) return &control;
  }
  return nullptr;
}

// Whether the host asked the render to stop.
bool Aborted(const Instance& instance) {
  return Suites().effect->abort && Suites().effect->abort(instance.effect) != 0;
}

// The host's progress display for one render, where it has the progress suite: started here,
// moved at the engine's reports, ended when the render returns however it returns. A host that
// answers an update with "no" has been asked to cancel.
class HostProgress {
 public:
  explicit HostProgress(OfxImageEffectHandle effect) : effect_(effect), suite_(Suites().progress) {
    if (suite_ && suite_->progressStart && suite_->progressUpdate && suite_->progressEnd)
      started_ = suite_->progressStart(effect_, "Smeartrace") == kOfxStatOK;
  }
  ~HostProgress() {
    if (started_) suite_->progressEnd(effect_);
  }
  HostProgress(const HostProgress&) = delete;
  HostProgress& operator=(const HostProgress&) = delete;

  void Update(int32_t current, int32_t total) {
    if (started_ && total > 0 && suite_->progressUpdate(effect_, double(current) / double(total)) == kOfxStatReplyNo)
      refused_ = true;
  }
  bool refused() const { return refused_; }

 private:
  OfxImageEffectHandle effect_;
  const OfxProgressSuiteV1* suite_;
  bool started_ = false;
  bool refused_ = false;
};

// What a render returns once the host has asked it to stop: not OK, so that no host keeps the
// output it was given (part of it written, or not at all) as the finished frame.
constexpr OfxStatus kAbortedStatus = kOfxStatFailed;

}  // namespace

OfxStatus Render(Instance& instance, OfxPropertySetHandle in_args) {
  const OfxTime time = GetDouble(in_args, kOfxPropTime);
  const double scale_x = GetDouble(in_args, kOfxImageEffectPropRenderScale, 0, 1.0);
  const double scale_y = GetDouble(in_args, kOfxImageEffectPropRenderScale, 1, 1.0);
  int window[4];
  for (int i = 0; i < 4; ++i) window[i] = GetInt(in_args, kOfxImageEffectPropRenderWindow, i);

  if (Aborted(instance)) return kAbortedStatus;
  const ClipImage output(instance.output, time);
  if (!output.fetched()) throw OfxError(kOfxStatFailed, "Smeartrace: the host gave no output image");
  if (!output.readable)
    throw OfxError(kOfxStatFailed, "Smeartrace: the host gave an output image without its bounds or row length");
  if (output.width() <= 0 || output.height() <= 0) return kOfxStatOK;  // nothing to write
  if (!output.present()) throw OfxError(kOfxStatFailed, "Smeartrace: the host gave an output image without pixels");
  const std::optional<PixelDepth> depth = DepthOf(output.depth);
  if (!depth || output.components != kOfxImageComponentRGBA)
    throw OfxError(kOfxStatErrImageFormat, "Smeartrace: only RGBA images of 8, 16 or 32-bit float are supported, not " +
                                               output.components + " " + output.depth);
  const int bytes_per_pixel = BytesPerPixel(*depth);
  if (!output.RowsHold(bytes_per_pixel))
    throw OfxError(kOfxStatFailed, "Smeartrace: the host gave an output image with rows shorter than its width");
  const ClipImage source(instance.source, time);
  if (source.fetched() && !source.readable)
    throw OfxError(kOfxStatFailed, "Smeartrace: the host gave a source image without its bounds or row length");
  if (source.present() && (source.depth != output.depth || source.components != output.components))
    throw OfxError(kOfxStatErrImageFormat, "Smeartrace: the source is " + source.components + " " + source.depth +
                                               " but the output is " + output.components + " " + output.depth);
  if (source.present() && !source.RowsHold(bytes_per_pixel))
    throw OfxError(kOfxStatFailed, "Smeartrace: the host gave a source image with rows shorter than its width");
  if (source.present() && (source.width() > INT_MAX || source.height() > INT_MAX))
    throw OfxError(kOfxStatFailed, "Smeartrace: the host gave a source image too large to address");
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
  std::vector<uint8_t> hidden;
  const bool keep_hidden_colour = instance.params.KeepHiddenColour(time);
  VisitChannel(*depth, [&](auto t) {
    if (width <= 0) return;
    ReadSource<decltype(t)>(source, input);
    if (!keep_hidden_colour) hidden = ZeroHiddenColour<decltype(t)>(input);
  });
  ArgbPixels rendered = input;

  const CanonicalPath path = instance.params.PathAt(time);
  const ControlValues values = instance.params.ValuesAt(time);
  std::string problem;
  if (!ScaleUsable(scale_x) || !ScaleUsable(scale_y)) {
    problem = "Smeartrace: the host asked for a render at scale " + std::to_string(scale_x) + " x " +
              std::to_string(scale_y) + "; the image is left unchanged";
  } else if (!IsFinite(path)) {
    problem = "Smeartrace: a vertex of the path is not a finite number; the image is left unchanged";
  } else if (const ControlInfo* control = NonFiniteControl(values)) {
    problem = std::string("Smeartrace: ") + control->name + " is not a finite number; the image is left unchanged";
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
    HostProgress progress(instance.effect);
    options.cancel = [&] { return progress.refused() || Aborted(instance); };
    try {
      RunBlurEngine(
          *depth, [&](int32_t current, int32_t total) { progress.Update(current, total); }, vertices, input.view(),
          rendered.view(), settings, options);
    } catch (const RenderCancelled&) {
      return kAbortedStatus;  // the output is left as the host gave it
    }
    // Asked to stop after the engine's last question: the frame is whole, but the host no longer
    // wants it and may have moved on.
    if (progress.refused() || Aborted(instance)) return kAbortedStatus;
  }

  VisitChannel(*depth, [&](auto t) {
    WriteOutput<decltype(t)>(rendered, input, hidden, source, source_bounds, source.premultiplied, window, output);
  });
  return kOfxStatOK;
}

OfxStatus IsIdentity(Instance& instance, OfxPropertySetHandle in_args, OfxPropertySetHandle out_args) {
  const OfxTime time = GetDouble(in_args, kOfxPropTime);
  const CanonicalPath path = instance.params.PathAt(time);
  const ControlValues values = instance.params.ValuesAt(time);
  // Blur Amount 0, or Start Blur and End Blur both 0, give no smear anywhere: the engine writes
  // its input unchanged. A value that is not a number renders, so that its warning is given.
  const bool no_smear = values[kParamBlurAmount] == 0.0 || (values[kParamStartBlur] == 0.0 && values[kParamEndBlur] == 0.0);
  if (path.vertices.size() >= 2 && !no_smear) return kOfxStatReplyDefault;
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
