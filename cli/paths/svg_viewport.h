// Where an SVG document's user units land in CSS pixels: the root element's viewBox fitted
// into a viewport of the root's width and height, as a browser draws the document at 100%.
#pragma once

namespace smeartrace::cli {

// x_px = scale_x * x_user + translate_x, and likewise for y.
struct ViewportMap {
  double scale_x = 1, scale_y = 1, translate_x = 0, translate_y = 0;
};

// The root element's attributes, each null or empty when absent. Without a viewBox user units
// are pixels already (the size attributes only say how large the drawing is). With one, a width
// or height in mm, cm, in, pt, pc or px (96 px to the inch; a plain number is px) gives the
// viewport; a missing or percentage size takes the viewBox's own, keeping its aspect ratio
// when the other size is given; preserveAspectRatio places the viewBox (default xMidYMid
// meet). Throws CliError naming the attribute when one is malformed, zero or negative.
ViewportMap RootViewportMap(const char* width, const char* height, const char* view_box,
                            const char* preserve_aspect_ratio);

}  // namespace smeartrace::cli
