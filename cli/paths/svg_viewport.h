// Where an SVG document's user units land in CSS pixels: the root element's viewBox fitted
// into a viewport of the root's width and height, as a browser draws the document at 100%, and
// the viewport a nested <svg> (or a <symbol> drawn by <use>) opens inside its parent's.
#pragma once

#include <optional>
#include <string>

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

// The size of a viewport in the user units of what it holds, against which percentages of the
// elements inside are taken; unknown when nothing gives it.
struct ViewportSize {
  std::optional<double> width, height;
};

// The root's: its viewBox's size, else its width and height in pixels (each unknown when absent
// or a percentage). Assumes RootViewportMap accepted the attributes.
ViewportSize RootViewportSize(const char* width, const char* height, const char* view_box);

// A viewport opened inside another: the element's x, y, width and height (lengths or
// percentages of the parent viewport `parent`; width and height 100% when absent), its viewBox
// and preserveAspectRatio. `map` takes the element's user units to its parent's, the offset
// (x, y) included; `size` is the new viewport's (the viewBox's size, else width and height).
// `drawn` is false for a zero width or height, which draws nothing. `element` names it in
// errors ("a nested <svg>"). Throws CliError when an attribute is malformed, a size negative, or
// a percentage has no known viewport to be taken of.
struct NestedViewport {
  ViewportMap map;
  ViewportSize size;
  bool drawn = true;
};
NestedViewport NestedViewportMap(const char* x, const char* y, const char* width, const char* height,
                                 const char* view_box, const char* preserve_aspect_ratio, const ViewportSize& parent,
                                 const std::string& element);

// A length of an element's x or y (or other) attribute in user units: user units, an absolute
// unit, or a percentage of `reference` (the parent viewport's width for x, height for y). 0 when
// absent. Throws CliError naming the attribute and element when malformed.
double PositionLength(const char* attribute, const char* text, std::optional<double> reference,
                      const std::string& element);

}  // namespace smeartrace::cli
