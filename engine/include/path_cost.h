// What a path's size costs a render: the sample count beyond which finding each pixel's nearest
// sample dominates the render, for the programs that warn about it before rendering.
#pragma once

#include <cstddef>

namespace smeartrace {

// One million samples (about 3,300 vertices at 300 samples a segment). From
// bench/dense_path_bench at 1080p on two threads: at 300,000 samples the direction field takes
// about 3x the whole 12-vertex render, at 3 million about 7x, at 30 million about 70x
// (README, "Speed": dense paths). Each pixel's search grows with the path's density, so the
// field's share only grows beyond this.
inline constexpr size_t kSlowPathSampleCount = 1'000'000;

}  // namespace smeartrace
