// The built-in demo: a picture and a mask path compiled into the renderer, so the effect can be
// seen with no files at hand.
#pragma once

#include "argb_image.h"

namespace smeartrace::preview {

// SVG path data of the demo's mask: an S-curve across the picture.
inline constexpr const char* kDemoPath = "M 40 300 C 220 -40 420 400 600 60";

// The controls the demo renders with, by their declared names: a moderate smear (Blur Amount 12,
// 60 pixels) with samples enough for a continuous streak, where the defaults (a 500-pixel
// smear) show stamped copies of each disc. Chosen by looking at the pictures.
struct DemoControl {
  const char* name;
  double value;
};
inline constexpr DemoControl kDemoControls[] = {{"Blur Amount", 12}, {"Samples", 64}};

// An opaque 8-bit 640 x 360 picture: rows of coloured discs on a dark gradient, detail that
// shows where and how far the smear drags colour.
ArgbImage DemoPicture();

}  // namespace smeartrace::preview
