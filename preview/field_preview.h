// A picture of the direction field a render will use: hue for the way colour is dragged, brightness for
// how far, with the path itself drawn in white. Lets users see where the smear will go.
#pragma once

#include <span>

#include "argb_image.h"
#include "smeartrace_engine.h"

namespace smeartrace::preview {

// An opaque 8-bit picture of `width` x `height`. Hue gives the direction the smear runs in
// (red to the right, then round through yellow, green, cyan, blue and magenta in the image's
// clockwise sense); brightness is the sample reach relative to the full blur length.
ArgbImage RenderFieldPreview(std::span<const PF_PathVertex> vertices, int32_t width, int32_t height,
                             const BlurSettings& settings);

}  // namespace smeartrace::preview
