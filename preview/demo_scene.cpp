// The picture is computed, not stored: a vertical gradient with a grid of anti-aliased discs
// whose hue turns across the frame.
#include "demo_scene.h"

#include <algorithm>
#include <cmath>

namespace smeartrace::preview {
namespace {

float Hue(float h, float offset) {
  // One channel of a fully saturated colour of hue h (turns).
  const float k = std::fmod(offset + h * 6.0f, 6.0f);
  return std::clamp(std::min(k, 4.0f - k), 0.0f, 1.0f);
}

}  // namespace

ArgbImage DemoPicture() {
  constexpr int32_t kWidth = 640, kHeight = 360, kSpacing = 40;
  constexpr float kRadius = 9.0f;
  ArgbImage image(PixelDepth::kArgb8, kWidth, kHeight);
  for (int32_t y = 0; y < kHeight; ++y) {
    uint8_t* p = image.row(y);
    const float v = static_cast<float>(y) / (kHeight - 1);
    for (int32_t x = 0; x < kWidth; ++x, p += 4) {
      float r = 0.06f + 0.10f * v, g = 0.05f + 0.03f * v, b = 0.16f + 0.12f * (1.0f - v);
      // Nearest disc centre on the grid.
      const int cx = (x / kSpacing) * kSpacing + kSpacing / 2, cy = (y / kSpacing) * kSpacing + kSpacing / 2;
      const float d = std::hypot(static_cast<float>(x - cx), static_cast<float>(y - cy));
      const float cover = std::clamp(kRadius + 0.5f - d, 0.0f, 1.0f);
      if (cover > 0.0f) {
        const float h = static_cast<float>(cx) / kWidth + 0.15f * static_cast<float>(cy) / kHeight;
        r += (Hue(h, 5.0f) - r) * cover;
        g += (Hue(h, 3.0f) - g) * cover;
        b += (Hue(h, 1.0f) - b) * cover;
      }
      p[0] = 255;
      p[1] = static_cast<uint8_t>(std::lround(r * 255.0f));
      p[2] = static_cast<uint8_t>(std::lround(g * 255.0f));
      p[3] = static_cast<uint8_t>(std::lround(b * 255.0f));
    }
  }
  return image;
}

}  // namespace smeartrace::preview
