// The playground's WebAssembly exports: the declared controls, one render of straight RGBA
// pixels along a path through the module's settings mapping and the engine, the direction-field
// picture, and the renderer's built-in demo. The page's worker calls them one at a time.
#include <emscripten/emscripten.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>
#include <span>
#include <string>
#include <vector>

#include "argb_image.h"
#include "control_settings.h"
#include "control_table.h"
#include "declared_controls.h"
#include "demo_scene.h"
#include "field_preview.h"
#include "smeartrace_engine.h"
#include "svg_path_data.h"

namespace {

using smeartrace::ImageView;
using smeartrace::PixelDepth;

// Forwards the engine's progress reports to the worker, which posts them to the page.
EM_JS(void, ReportProgress, (int current, int total), {
  if (Module.onProgress) Module.onProgress(current, total);
});

std::string g_last_error;

enum Status : int { kOk = 0, kOutOfMemory = 1, kFailed = 2 };

int Fail(Status status, std::string message) {
  g_last_error = std::move(message);
  return status;
}

// Straight RGBA bytes (the browser's order) to the engine's ARGB, and back.
std::vector<uint8_t> ArgbFromRgba(const uint8_t* rgba, size_t pixels) {
  std::vector<uint8_t> argb(pixels * 4);
  for (size_t i = 0; i < pixels; ++i) {
    const uint8_t* s = rgba + 4 * i;
    uint8_t* d = argb.data() + 4 * i;
    d[0] = s[3], d[1] = s[0], d[2] = s[1], d[3] = s[2];
  }
  return argb;
}

void RgbaFromArgb(const uint8_t* argb, size_t pixels, uint8_t* rgba) {
  for (size_t i = 0; i < pixels; ++i) {
    const uint8_t* s = argb + 4 * i;
    uint8_t* d = rgba + 4 * i;
    d[0] = s[1], d[1] = s[2], d[2] = s[3], d[3] = s[0];
  }
}

std::span<const smeartrace::PF_PathVertex> Vertices(const double* xy, int count) {
  static_assert(sizeof(smeartrace::PF_PathVertex) == 6 * sizeof(double));
  if (!xy || count <= 0) return {};
  return {reinterpret_cast<const smeartrace::PF_PathVertex*>(xy), static_cast<size_t>(count)};
}

// The module's own mapping from the controls to the engine's settings, at full resolution.
smeartrace::BlurSettings Settings(const double* values, int value_count) {
  return smeartrace::MakeBlurSettings(1.0f, smeartrace::web::ValuesFromPage(values, value_count));
}

bool ValidSize(int width, int height) { return width > 0 && height > 0 && int64_t{width} * 4 <= INT32_MAX; }

template <typename Work>
int Guarded(Work work) {
  try {
    work();
    return kOk;
  } catch (const std::bad_alloc&) {
    return Fail(kOutOfMemory, "out of memory");
  } catch (const std::length_error&) {
    return Fail(kOutOfMemory, "out of memory");
  } catch (const std::exception& e) {
    return Fail(kFailed, e.what());
  }
}

}  // namespace

extern "C" {

// The message of the last failed call.
EMSCRIPTEN_KEEPALIVE const char* smeartrace_last_error() { return g_last_error.c_str(); }

// The declared sliders and checkboxes as JSON (see declared_controls.h); empty on failure.
EMSCRIPTEN_KEEPALIVE const char* smeartrace_controls_json() {
  static std::string json;
  if (Guarded([] { json = smeartrace::web::ControlsJson(); }) != kOk) json.clear();
  return json.c_str();
}

// Renders `rgba` (straight, width x height, rows packed) along the path into `out_rgba` as the
// module does at 8 bits: the copy of the input, then the engine when the path has a segment.
// `vertices` holds six doubles per vertex (x, y, in-handle, out-handle, handles absolute);
// `values[i]` is the value of parameter i. Returns 0, 1 when memory ran out, 2 otherwise.
EMSCRIPTEN_KEEPALIVE int smeartrace_render(const uint8_t* rgba, int width, int height, const double* vertices,
                                           int vertex_count, const double* values, int value_count,
                                           uint8_t* out_rgba) {
  if (!rgba || !out_rgba || !ValidSize(width, height)) return Fail(kFailed, "bad image size");
  return Guarded([&] {
    const size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
    std::vector<uint8_t> input = ArgbFromRgba(rgba, pixels);
    std::vector<uint8_t> output = input;
    const auto path = Vertices(vertices, vertex_count);
    if (path.size() >= 2) {
      const ImageView in{input.data(), width * 4, width, height, PixelDepth::kArgb8};
      const ImageView out{output.data(), width * 4, width, height, PixelDepth::kArgb8};
      smeartrace::RunBlurEngine(PixelDepth::kArgb8, [](int32_t c, int32_t t) { ReportProgress(c, t); }, path, in, out,
                                Settings(values, value_count));
    }
    RgbaFromArgb(output.data(), pixels, out_rgba);
  });
}

// The direction field a render of this size, path and controls uses, as the renderer's
// --field-preview draws it: opaque RGBA into `out_rgba`. Same return codes as the render.
EMSCRIPTEN_KEEPALIVE int smeartrace_field_preview(int width, int height, const double* vertices, int vertex_count,
                                                  const double* values, int value_count, uint8_t* out_rgba) {
  if (!out_rgba || !ValidSize(width, height)) return Fail(kFailed, "bad image size");
  return Guarded([&] {
    const smeartrace::preview::ArgbImage field = smeartrace::preview::RenderFieldPreview(
        Vertices(vertices, vertex_count), width, height, Settings(values, value_count));
    RgbaFromArgb(field.pixels.data(), static_cast<size_t>(width) * static_cast<size_t>(height), out_rgba);
  });
}

// The controls the renderer's demo renders with, as JSON by parameter index: {"2": 12, "9": 64}.
// The page opens on them; each control's reset still goes to the module's default.
EMSCRIPTEN_KEEPALIVE const char* smeartrace_demo_controls_json() {
  static std::string json;
  json = "{";
  for (const smeartrace::preview::DemoControl& control : smeartrace::preview::kDemoControls) {
    for (const smeartrace::ControlInfo& info : smeartrace::ControlTable()) {
      if (std::strcmp(info.name, control.name) != 0) continue;
      char value[32];
      std::snprintf(value, sizeof value, "%.17g", control.value);
      json += (json.size() > 1 ? ",\"" : "\"") + std::to_string(info.index) + "\":" + value;
    }
  }
  json += "}";
  return json.c_str();
}

// The index of the Reverse control, which decides which end of the path the controls call the
// start (Start Blur applies at the path's last point with Reverse off, at its first with it on).
EMSCRIPTEN_KEEPALIVE int smeartrace_reverse_control() { return smeartrace::kParamReverse; }

// The renderer's built-in demo: its size, its picture (opaque RGBA) and its path, read from its
// SVG path data by the path-data library as the renderer reads it.
EMSCRIPTEN_KEEPALIVE int smeartrace_demo_width() { return smeartrace::preview::DemoPicture().width; }
EMSCRIPTEN_KEEPALIVE int smeartrace_demo_height() { return smeartrace::preview::DemoPicture().height; }
// The number of vertices, or -1 with smeartrace_last_error() set; at most `capacity` vertices
// are written to `out`, six doubles each, in the engine's field order.
EMSCRIPTEN_KEEPALIVE int smeartrace_demo_path(double* out, int capacity) {
  std::vector<smeartrace::PF_PathVertex> vertices;
  if (Guarded([&] { vertices = smeartrace::path_data::ParseSvgPathData(smeartrace::preview::kDemoPath); }) != kOk) {
    return -1;
  }
  static_assert(sizeof(smeartrace::PF_PathVertex) == 6 * sizeof(double));
  std::memcpy(out, vertices.data(), std::min(vertices.size(), static_cast<size_t>(capacity)) * 6 * sizeof(double));
  return static_cast<int>(vertices.size());
}
EMSCRIPTEN_KEEPALIVE int smeartrace_demo_picture(uint8_t* out_rgba) {
  return Guarded([&] {
    const smeartrace::preview::ArgbImage picture = smeartrace::preview::DemoPicture();
    RgbaFromArgb(picture.pixels.data(), static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height),
                 out_rgba);
  });
}

}  // extern "C"
