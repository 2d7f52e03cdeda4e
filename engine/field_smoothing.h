// Optional third phase: a separable Gaussian over the direction field (directions and path
// positions alike), edges clamped, directions not renormalised, so disagreeing neighbours
// shorten the direction and with it the blur.
#pragma once

#include <cstdint>
#include <vector>

#include "direction_field.h"

namespace smeartrace {

// Radius and weights w[0..r] for a smoothness in [0, 1]; empty when the field stays unchanged
// (kernel size below 0.1, or a smoothness that is not a finite number).
std::vector<float> SmoothingWeights(float smoothness);

// Smooths `field` in place: horizontal pass into a scratch copy, vertical pass back.
void SmoothDirectionField(DirectionField& field, int32_t width, int32_t height, float smoothness);

}  // namespace smeartrace
