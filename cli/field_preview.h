// A picture of the direction field a render will use: hue for the way colour is dragged, brightness for
// how far, with the path itself drawn in white. Lets users see where the smear will go.
#pragma once

#include <span>
#include <vector>

#include "argb_image.h"
#include "host_api.h"
#include "smeartrace_engine.h"

namespace smeartrace::cli {

// The engine's settings for the controls in `params` (found by their declared names, as the
// module's render front end derives them) with the host's horizontal downsample factor.
BlurSettings PreviewSettings(const std::vector<PF_ParamDef>& params, PF_RationalScale downsample);

// An opaque 8-bit picture of `width` x `height`. Hue gives the direction the smear runs in
// (red to the right, then round through yellow, green, cyan, blue and magenta in the image's
// clockwise sense); brightness is the sample reach relative to the full blur length.
ArgbImage RenderFieldPreview(std::span<const PF_PathVertex> vertices, int32_t width, int32_t height,
                             const BlurSettings& settings);

}  // namespace smeartrace::cli
