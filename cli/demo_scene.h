// The built-in demo: a picture and a mask path compiled into the renderer, so the effect can be
// seen with no files at hand.
#pragma once

#include "argb_image.h"

namespace smeartrace::cli {

// SVG path data of the demo's mask: an S-curve across the picture.
inline constexpr const char* kDemoPath = "M 40 300 C 220 -40 420 400 600 60";

// An opaque 8-bit 640 x 360 picture: rows of coloured discs on a dark gradient, detail that
// shows where and how far the smear drags colour.
ArgbImage DemoPicture();

}  // namespace smeartrace::cli
