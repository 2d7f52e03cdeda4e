// The README's picture of the OpenFX overlay: a demo path's overlay drawn over the demo picture
// by a small rasteriser of the overlay's primitives, and the primitives written out as text, so
// a test can hold the checked-in picture to the overlay as it draws now.
#pragma once

#include <string>
#include <vector>

#include "path_overlay_model.h"

namespace smeartrace::ofx::picture {

// An 8-bit RGB picture, rows from the top.
struct RgbPicture {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> rgb;
};

// The demo path in canonical coordinates over the demo picture (which covers (0,0)-(640,360) at
// one canonical unit per screen pixel).
OverlayPath DemoOverlayPath();
inline constexpr Point kDemoPixelScale{1, 1};

// The overlay's primitives for the demo path.
std::vector<DrawPrimitive> DemoPrimitives();

// One line per primitive: kind, colour, width, stipple, text, points to three decimals.
std::string Describe(const std::vector<DrawPrimitive>& primitives);

// Draws the primitives over `picture` (rows from the top, canonical y up from its bottom edge):
// lines of their width with soft edges, filled shapes with 4 x 4 samples per pixel, colours
// blended over by their alpha, text in the stroke letters; stipples are drawn solid.
void Rasterise(RgbPicture& picture, const std::vector<DrawPrimitive>& primitives, Point pixel_scale);

// The demo picture with the demo path's overlay.
RgbPicture DemoOverlayPicture();

}  // namespace smeartrace::ofx::picture
