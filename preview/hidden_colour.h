// Colour under alpha 0, as a careful host hands pixels to an effect: set to 0, as a host that
// keeps premultiplied pixels holds it (the effect would otherwise smear that hidden colour into a
// visible halo). The renderer and the Python module clear it the same way.
#pragma once

#include <cstddef>

#include "argb_image.h"

namespace smeartrace::preview {

// Sets red, green and blue to 0 wherever alpha is 0. Returns how many pixels had colour there.
size_t ZeroHiddenColour(ArgbImage& image);

}  // namespace smeartrace::preview
