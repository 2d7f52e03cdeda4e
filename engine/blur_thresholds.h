// The numbers the per-pixel arithmetic compares against, named once for the literal code and for
// the vector loops. Constants only, never a function: the vector-loop files are compiled for other
// instruction sets, and an inline function they shared with the rest of the engine could be
// linked from the wrong one.
#pragma once

#include <cstdint>

namespace smeartrace {

// Strength at or below this passes the pixel through.
inline constexpr float kLeastStrength = 0.001f;
// A strength ramp spans the path only when its fall-offs are more than this apart; else the
// strength is the mean of its ends.
inline constexpr float kLeastRampSpan = 0.001f;
// A field direction shorter than this passes the pixel through.
inline constexpr float kShortestDirection = 1e-8f;
// A reach (in pixels) below this passes the pixel through.
inline constexpr float kShortestReach = 0.01f;
// Averages are unpremultiplied only where the opacity exceeds this.
inline constexpr float kLeastOpacityToUnpremultiply = 0.001f;
// The largest float below 2^31: counts and coordinates are held to it before converting to int.
inline constexpr float kLargestIntFloat = 2147483520.0f;
inline constexpr int32_t kLargestIntFromFloat = 2147483520;
// The largest finite float, for the loops' finiteness tests.
inline constexpr float kLargestFinite = 3.40282347e38f;
// Samples per pixel without dynamic sampling are held to [1, this].
inline constexpr int32_t kMostFixedSamples = 32;
// The nearest-sample search starts from this squared distance: a sample no nearer (1e5 pixels
// away or more) never wins, and a pixel with none nearer takes the first sample.
inline constexpr float kNoSampleNearer = 1e10f;

}  // namespace smeartrace
