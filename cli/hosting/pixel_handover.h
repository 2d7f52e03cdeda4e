// What a careful host does with pixels around an effect: colour under alpha 0 handed over as 0
// (the rule lives in preview/hidden_colour.h, shared with the Python module), and afterwards,
// which pixels the effect left as they were.
#pragma once

#include <cstdint>
#include <vector>

#include "argb_image.h"
#include "hidden_colour.h"

namespace smeartrace::cli {

// Colour under alpha 0 is cleared before the render by preview::ZeroHiddenColour.
using preview::ZeroHiddenColour;

// One entry per pixel, row by row: 1 where `after` holds the same bytes as `before`.
// Both images have the same depth and size.
std::vector<uint8_t> UnchangedPixels(const preview::ArgbImage& before, const preview::ArgbImage& after);

}  // namespace smeartrace::cli
