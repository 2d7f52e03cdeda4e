// Colour under alpha 0, as a careful host hands pixels to an effect, cleared over a whole image
// by the one per-pixel rule (ClearHiddenColour, premultiplication.h) that the OpenFX bundle uses
// too. The renderer and the Python module clear it here.
#pragma once

#include <cstddef>

#include "argb_image.h"

namespace smeartrace::preview {

// Sets red, green and blue to 0 wherever alpha is 0. Returns how many pixels had colour there.
size_t ZeroHiddenColour(ArgbImage& image);

}  // namespace smeartrace::preview
