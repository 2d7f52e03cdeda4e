// Letters drawn as line segments, for the overlay's labels where no host font is at hand: the
// OpenGL back end (OpenGL 1.x has no text) and the README picture of the overlay.
#pragma once

#include <string_view>
#include <vector>

#include "path_overlay_model.h"

namespace smeartrace::ofx {

// Letters of the labels the overlay draws ("Start", "End", "/") and the space; other characters
// take a space's width and draw nothing.
//
// The segments of `text` as point pairs in canonical coordinates: `pos` is placed by `alignment`
// (the Draw suite's flags: Left 1, Right 2, Top 4, Bottom 8, Baseline 16; none given = left and
// baseline), capitals are `cap_height` screen pixels tall, `pixel_scale` as for DrawOverlay.
std::vector<Point> StrokeTextLines(std::string_view text, Point pos, int alignment, double cap_height,
                                   Point pixel_scale);

}  // namespace smeartrace::ofx
