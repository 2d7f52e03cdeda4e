// Between the path's canonical coordinates (OpenFX: square unscaled pixels, +Y up) and the
// module's layer pixels (the image's own pixels, rows from the top), so the engine sees the path
// exactly as the module sees a host's mask over the same image.
#pragma once

#include <vector>

#include "effect_params.h"
#include "smeartrace_engine.h"

namespace smeartrace::ofx {

// An image's pixel grid relative to the canonical plane: render scale, pixel aspect ratio, and
// the left and top edges of the image in the host's pixel coordinates (x1 and y2 of its bounds).
struct PixelGrid {
  double scale_x = 1, scale_y = 1;
  double pixel_aspect = 1;
  double left = 0, top = 0;
};

// x' = x * scale_x / pixel_aspect - left, y' = top - y * scale_y, for a vertex and both handles.
// A closed path repeats its first vertex at the end, which adds the segment back to the start.
std::vector<PF_PathVertex> ToLayerPixels(const CanonicalPath& path, const PixelGrid& grid);

// The inverse, for a vertex chain read from path data. A chain whose last vertex lands on its
// first (as a close command leaves it) becomes a closed path without the repeated vertex.
CanonicalPath FromLayerPixels(const std::vector<PF_PathVertex>& vertices, const PixelGrid& grid);

// True when every coordinate of the path is a finite number.
bool IsFinite(const CanonicalPath& path);

}  // namespace smeartrace::ofx
