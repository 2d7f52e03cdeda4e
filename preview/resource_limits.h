// How much work the renderer takes on, and the Python module with it: the largest image (in
// pixels) and the longest path (in vertices) it accepts. Inputs beyond them are refused with one
// line before anything is allocated for them, instead of failing deep inside a render or
// exhausting the machine.
#pragma once

#include <cstdint>

namespace smeartrace {

struct ResourceLimits {
  // 40 megapixels: an 8K frame (7680 x 4320) with room to spare. A float render of that size
  // holds about 3.5 GB at its peak (the file's pixels, input and output; the engine keeps only a
  // few rows of direction field at a time).
  uint64_t max_pixels = 40'000'000;
  // Far beyond any drawn mask, and where a 1080p render still takes seconds: each vertex costs
  // the engine up to 300 path samples (about 50 bytes each at the peak), and the direction field
  // of 10,000 vertices took 22x that of 12 vertices, of 100,000 vertices 215x (bench/
  // dense_path_bench, README "Speed"). Paths beyond a million samples are warned about.
  uint64_t max_path_vertices = 20'000;
};

}  // namespace smeartrace
