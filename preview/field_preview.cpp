// Reads the engine's own picture of the field, so the preview shows exactly the field a render of
// the same size uses; only the colouring is the renderer's.
#include "field_preview.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "field_picture.h"

namespace smeartrace::preview {
namespace {

// Hue in turns (0..1), full saturation, value v.
void HueToRgb(float hue, float v, uint8_t rgb[3]) {
  const float h = (hue - std::floor(hue)) * 6.0f;
  const int sector = static_cast<int>(h) % 6;
  const float f = h - std::floor(h);
  const float q = v * (1.0f - f), t = v * f;
  float r = v, g = t, b = 0.0f;
  switch (sector) {
    case 0: r = v, g = t, b = 0; break;
    case 1: r = q, g = v, b = 0; break;
    case 2: r = 0, g = v, b = t; break;
    case 3: r = 0, g = q, b = v; break;
    case 4: r = t, g = 0, b = v; break;
    default: r = v, g = 0, b = q; break;
  }
  rgb[0] = static_cast<uint8_t>(std::lround(r * 255.0f));
  rgb[1] = static_cast<uint8_t>(std::lround(g * 255.0f));
  rgb[2] = static_cast<uint8_t>(std::lround(b * 255.0f));
}

}  // namespace

ArgbImage RenderFieldPreview(std::span<const PF_PathVertex> vertices, int32_t width, int32_t height,
                             const BlurSettings& settings) {
  const FieldPicture field(vertices, width, height, settings);

  ArgbImage image(PixelDepth::kArgb8, width, height);
  for (int32_t y = 0; y < height; ++y) {
    uint8_t* out = image.row(y);
    for (int32_t x = 0; x < width; ++x, out += 4) {
      const FieldCell cell = field.Cell(x, y);
      // Colour is gathered from behind the pixel (Reverse off), so the smear runs along the
      // field's direction; with Reverse on it runs against it.
      const float dx = settings.not_reversed ? cell.dir_x : -cell.dir_x;
      const float dy = settings.not_reversed ? cell.dir_y : -cell.dir_y;
      const float s = cell.strength;
      const float length2 = dx * dx + dy * dy;
      // The samples reach L^2 s^2 of the blur length from the pixel.
      const float reach = std::clamp(length2 * s * s, 0.0f, 1.0f);
      const float hue = std::atan2(dy, dx) / (2.0f * std::numbers::pi_v<float>);
      out[0] = 255;
      HueToRgb(hue, reach, out + 1);
    }
  }
  // The path in white, at the points the field was built from.
  for (const PathPoint& point : RenderPathPoints(vertices, width, height, settings)) {
    const long x = std::lround(point.x), y = std::lround(point.y);
    if (x < 0 || y < 0 || x >= width || y >= height) continue;
    uint8_t* p = image.row(static_cast<int32_t>(y)) + 4 * x;
    p[1] = p[2] = p[3] = 255;
  }
  return image;
}

}  // namespace smeartrace::preview
