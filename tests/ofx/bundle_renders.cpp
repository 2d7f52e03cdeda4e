// Rendering one case through the bundle and through the module; see bundle_renders.h.
#include "bundle_renders.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "recording_host.h"
#include "render_fixtures.h"

namespace smeartrace::ofx_host {

namespace {

using smeartrace::testing::HostImage;
using smeartrace::testing::ParamSet;
using smeartrace::testing::RecordingHost;

PixelDepth EngineDepth(Depth d) {
  // Byte maps to 8-bit ARGB and short to 16-bit ARGB; any other depth falls through to float ARGB.
  return d == Depth::kByte ? PixelDepth::kArgb8 : d == Depth::kShort ? PixelDepth::kArgb16 : PixelDepth::kArgbFloat;
}

// One channel as a double, and back, at the image's depth.
double ReadChannel(const unsigned char* p, Depth d) {
  // The value is copied out with memcpy rather than through a cast pointer, so channels at any
  // byte offset can be read; integer depths give whole numbers, and float gives the stored value
  // unscaled.
  if (d == Depth::kByte) return *p;
  if (d == Depth::kShort) {
    uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
  }
  float v;
  std::memcpy(&v, p, 4);
  return v;
}
// The conversion truncates toward zero, so integer callers round first (floor of x + 0.5) to get
// the nearest value.
void WriteChannel(unsigned char* p, Depth d, double value) {
  if (d == Depth::kByte) {
    *p = static_cast<unsigned char>(value);
  } else if (d == Depth::kShort) {
    const uint16_t v = static_cast<uint16_t>(value);
    std::memcpy(p, &v, 2);
  } else {
    const float v = static_cast<float>(value);
    std::memcpy(p, &v, 4);
  }
}

// The contract's alpha mapping, per pixel of RGBA channels at depth d.
void Unpremultiply(unsigned char* px, Depth d) {
  // The Depth's numeric value serves as the byte size of one channel, so alpha, the fourth
  // channel, starts at 3 * cb.
  const int cb = static_cast<int>(d);
  if (d == Depth::kFloat) {
    float a, c;
    std::memcpy(&a, px + 3 * cb, 4);
    // A float pixel with alpha 0 keeps its colour, which avoids a division by zero.
    if (a == 0.0f) return;
    for (int i = 0; i < 3; ++i) {
      std::memcpy(&c, px + i * cb, 4);
      c = c / a;
      std::memcpy(px + i * cb, &c, 4);
    }
    return;
  }
  // Integer colour is scaled by max / alpha, rounded half up and clamped to max. For a byte pixel
  // with colour 64 and alpha 128: 64 * 255 / 128 = 127.5, and floor(128.0) = 128.
  const double max = d == Depth::kByte ? 255.0 : 65535.0;
  const double a = ReadChannel(px + 3 * cb, d);
  if (a == 0) return;
  for (int i = 0; i < 3; ++i)
    WriteChannel(px + i * cb, d, std::min(max, std::floor(ReadChannel(px + i * cb, d) * max / a + 0.5)));
}
void Premultiply(unsigned char* px, Depth d) {
  const int cb = static_cast<int>(d);
  if (d == Depth::kFloat) {
    float a, c;
    std::memcpy(&a, px + 3 * cb, 4);
    for (int i = 0; i < 3; ++i) {
      std::memcpy(&c, px + i * cb, 4);
      c = c * a;
      std::memcpy(px + i * cb, &c, 4);
    }
    return;
  }
  const double max = d == Depth::kByte ? 255.0 : 65535.0;
  const double a = ReadChannel(px + 3 * cb, d);
  // Colour times alpha / max, rounded half up. For byte colour 200 and alpha 128: 200 * 128 / 255
  // ≈ 100.39, which becomes 100. Alpha 0 simply gives 0, so no guard is needed.
  for (int i = 0; i < 3; ++i) WriteChannel(px + i * cb, d, std::floor(ReadChannel(px + i * cb, d) * a / max + 0.5));
}

// The value is stored before the host is told of the change, so the instanceChanged handling reads
// the new value.
void ChangeAndNotify(OfxTestHost& host, Effect* e, const std::string& name, std::vector<double> value) {
  e->SetValue(name, std::move(value));
  host.ChangeParam(e, name);
}

}  // namespace

std::string VertexName(int index, const char* suffix) {
  char name[32];
  // %02d pads the index to two digits: index 7 with suffix "_in" gives "vertex_07_in". The 32-byte
  // buffer truncates anything longer.
  std::snprintf(name, sizeof name, "vertex_%02d%s", index, suffix);
  return name;
}

void SetControlsAndPath(OfxTestHost& host, Effect* e, const Controls& c, const std::vector<Vertex>& path,
                        bool closed) {
  ChangeAndNotify(host, e, "blur_amount", {c.blur_amount});
  ChangeAndNotify(host, e, "start_blur", {c.start_blur});
  ChangeAndNotify(host, e, "end_blur", {c.end_blur});
  ChangeAndNotify(host, e, "start_fall_off", {c.start_fall_off});
  ChangeAndNotify(host, e, "end_fall_off", {c.end_fall_off});
  ChangeAndNotify(host, e, "smoothness", {c.smoothness});
  ChangeAndNotify(host, e, "taper", {c.taper});
  ChangeAndNotify(host, e, "samples", {static_cast<double>(c.samples)});
  ChangeAndNotify(host, e, "dynamic_sampling", {c.dynamic_sampling ? 1.0 : 0.0});
  ChangeAndNotify(host, e, "reverse", {c.reverse ? 1.0 : 0.0});
  ChangeAndNotify(host, e, "bidirectional", {c.bidirectional ? 1.0 : 0.0});
  ChangeAndNotify(host, e, "ignore_alpha", {c.ignore_alpha ? 1.0 : 0.0});
  ChangeAndNotify(host, e, "keep_hidden_colour", {c.keep_hidden_colour ? 1.0 : 0.0});
  // Only the first 32 vertices get parameters, and their names are numbered from 1.
  for (size_t i = 0; i < path.size() && i < 32; ++i) {
    const Vertex& v = path[i];
    const int n = static_cast<int>(i) + 1;
    ChangeAndNotify(host, e, VertexName(n), {v.x, v.y});
    ChangeAndNotify(host, e, VertexName(n, "_in"), {v.in_x, v.in_y});
    ChangeAndNotify(host, e, VertexName(n, "_out"), {v.out_x, v.out_y});
  }
  // The closed flag and the vertex count are set after every vertex, so the last notifications see
  // the whole path.
  ChangeAndNotify(host, e, "path_closed", {closed ? 1.0 : 0.0});
  ChangeAndNotify(host, e, "path_vertex_count", {static_cast<double>(path.size())});
}

std::shared_ptr<Image> MakeSource(const RenderCase& c) {
  auto image = std::make_shared<Image>(c.depth, c.bounds, c.row_padding, c.negative_row_bytes);
  image->FillPattern(c.seed);
  image->premultiplied = c.premultiplied;
  // Premultiplying after the pattern fill keeps each colour channel at or below its pixel's alpha.
  if (c.premultiplied) {
    // Premultiplied pixels never exceed their alpha.
    for (int y = c.bounds.y1; y < c.bounds.y2; ++y)
      for (int x = c.bounds.x1; x < c.bounds.x2; ++x) Premultiply(image->Pixel(x, y), c.depth);
  }
  return image;
}

// Pixel bounds divided by the render scale; bounds 0..24 at s = 0.5 give a canonical x range of
// 0..48.
OfxRectD CanonicalRod(const OfxRectI& b, double s) { return {b.x1 / s, b.y1 / s, b.x2 / s, b.y2 / s}; }

std::vector<unsigned char> ModuleRender(EffectMainProc effect_main, const RenderCase& c, const Image& source,
                                        const Controls& controls, const std::vector<Vertex>& path) {
  const Depth d = c.depth;
  const int w = source.width(), h = source.height();
  const int pb = source.pixel_bytes(), cb = static_cast<int>(d);
  // An untouched copy is kept so hidden pixels can be restored exactly as the source held them.
  const std::vector<unsigned char> stored = source.Pixels();  // bottom row first
  std::vector<unsigned char> rgba = stored;
  // The early return gives the stored bytes, still premultiplied if the source was.
  if (path.size() < 2 || controls.blur_amount == 0) return rgba;
  if (c.premultiplied)
    for (size_t i = 0; i + pb <= rgba.size(); i += pb) Unpremultiply(&rgba[i], d);
  // Hidden colour: alpha 0 (either float zero) with colour bits other than 0.
  std::vector<bool> hidden(rgba.size() / static_cast<size_t>(pb), false);
  if (!controls.keep_hidden_colour) {
    for (size_t i = 0; i < hidden.size(); ++i) {
      unsigned char* px = &rgba[i * static_cast<size_t>(pb)];
      // For float, -0.0 compares equal to 0, so both zeros count as alpha 0.
      if (ReadChannel(px + 3 * cb, d) != 0) continue;
      // The pixel is flagged only if some colour byte was nonzero; its colour is then cleared
      // either way.
      hidden[i] = std::any_of(px, px + 3 * cb, [](unsigned char b) { return b != 0; });
      std::fill(px, px + 3 * cb, static_cast<unsigned char>(0));
    }
  }

  HostImage input(EngineDepth(d), w, h), output(EngineDepth(d), w, h);
  for (int r = 0; r < h; ++r)
    for (int x = 0; x < w; ++x) {
      // The source's rows run bottom-first while the engine's run top-first, so engine row r reads
      // stored row h-1-r (h = 16: r = 0 reads row 15). Alpha is moved ahead of RGB.
      const unsigned char* from = &rgba[(static_cast<size_t>(h - 1 - r) * w + x) * pb];
      std::byte* to = input.Pixel(x, r);
      std::memcpy(to, from + 3 * cb, cb);  // A
      std::memcpy(to + cb, from, 3 * cb);  // R, G, B
    }

  RecordingHost host;
  host.pixel_format = smeartrace::testing::FormatOf(EngineDepth(d));
  const double s = static_cast<double>(c.scale_num) / c.scale_den, par = 1.0;
  const double x1 = c.bounds.x1, y2 = c.bounds.y2;
  // Canonical points become layer pixels. x is scaled and shifted by the bounds' left edge. y is
  // flipped against the top edge: with y2 = 16 and s = 1, cy = 4 maps to 12.
  const auto mx = [&](double cx) { return cx * s / par - x1; };
  const auto my = [&](double cy) { return y2 - cy * s; };
  for (const Vertex& v : path)
    host.path.push_back({mx(v.x), my(v.y), mx(v.in_x), my(v.in_y), mx(v.out_x), my(v.out_y)});
  // A closed path repeats its first vertex at the end.
  if (c.closed) host.path.push_back(host.path.front());

  ParamSet params(input.world);
  params.Mask(1);
  params.Float(2, controls.blur_amount).Float(3, controls.start_blur).Float(4, controls.end_blur);
  params.Float(5, controls.start_fall_off).Float(6, controls.end_fall_off).Float(7, controls.smoothness);
  params.Float(8, controls.taper).Samples(controls.samples);
  params.Check(10, controls.dynamic_sampling).Check(11, controls.reverse).Check(12, controls.bidirectional);
  params.Check(13, controls.ignore_alpha);
  PF_InData in = host.InData();
  // The downsample factor is the case's scale as a rational number, the same on both axes.
  in.downsample_x = {c.scale_num, static_cast<A_u_long>(c.scale_den)};
  in.downsample_y = in.downsample_x;
  in.width = w, in.height = h;
  PF_OutData out{};
  // A render error gives an empty vector.
  if (effect_main(PF_Cmd_RENDER, &in, &out, params.data(), &output.world, nullptr) != PF_Err_NONE) return {};

  std::vector<unsigned char> result(rgba.size());
  for (int r = 0; r < h; ++r)
    for (int x = 0; x < w; ++x) {
      const std::byte* from = output.Pixel(x, r);
      unsigned char* to = &result[(static_cast<size_t>(h - 1 - r) * w + x) * pb];
      // The ARGB order is turned back into RGBA, and the row is flipped back to bottom-first.
      std::memcpy(to, from + cb, 3 * cb);
      std::memcpy(to + 3 * cb, from, cb);
      const size_t index = static_cast<size_t>(h - 1 - r) * w + x;
      // If a hidden pixel comes back exactly as it was sent (colour zeroed, unpremultiplied), the
      // stored bytes are restored. Premultiplying is skipped because those bytes are already in
      // the source's form.
      if (hidden[index] && std::memcmp(to, &rgba[index * pb], static_cast<size_t>(pb)) == 0) {
        std::memcpy(to, &stored[index * pb], static_cast<size_t>(pb));
        continue;
      }
      if (c.premultiplied) Premultiply(to, d);
    }
  return result;
}

std::vector<unsigned char> BundleRender(OfxTestHost& host, const RenderCase& c, const Image& source,
                                        std::string& error, const std::function<void(Effect*)>& adjust) {
  Effect* e = nullptr;
  // kOfxStatReplyDefault counts as success too. On failure, any instance that was still created is
  // destroyed.
  if (OfxStatus s = host.CreateInstance(c.context, &e); s != kOfxStatOK && s != kOfxStatReplyDefault) {
    error = "CreateInstance answered " + std::to_string(s);
    if (e) host.DestroyInstance(e);
    return {};
  }
  const double s = static_cast<double>(c.scale_num) / c.scale_den;
  auto src = std::make_shared<Image>(source);
  // The output differs from the source by 8 more bytes of row padding and the opposite row-bytes
  // sign, so a correct render must follow the output's own layout. The 0xA5 fill lets writes into
  // the padding be detected.
  auto out = std::make_shared<Image>(c.depth, c.bounds, c.row_padding + 8, !c.negative_row_bytes);
  out->FillBytes(0xA5);
  out->premultiplied = c.premultiplied;
  host.Connect(e, kSourceClip, src, CanonicalRod(c.bounds, s));
  host.Connect(e, kOutputClip, out, CanonicalRod(c.bounds, s));
  PropertySet prefs("GetClipPreferences outArgs");
  host.GetClipPreferences(e, &prefs);
  SetControlsAndPath(host, e, c.controls, c.path, c.closed);
  // adjust runs after the case's values are set, so its changes override them.
  if (adjust) adjust(e);
  const OfxStatus status = host.Render(e, c.time, s, s, c.bounds);
  std::vector<unsigned char> pixels;
  if (status != kOfxStatOK) {
    error = "Render answered " + std::to_string(status);
  } else {
    pixels = out->Pixels();
    const std::vector<unsigned char> padding = out->Padding();
    // A padding write sets error but still returns the pixels.
    if (std::any_of(padding.begin(), padding.end(), [](unsigned char b) { return b != 0xA5; }))
      error = "Render wrote into the output's row padding";
  }
  // The instance is destroyed on both the success and the failure path.
  host.DestroyInstance(e);
  return pixels;
}

}  // namespace smeartrace::ofx_host
