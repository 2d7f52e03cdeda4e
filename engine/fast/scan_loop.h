// The field phase's vector loops as the search calls them: the records of one tile's scan and of
// one pixel's look along a run of samples, and the loops' types. Plain records only, nothing
// inline: the vector-loop files include this.
#pragma once

#include <cstddef>
#include <cstdint>

namespace smeartrace::fast {

// Nearest-sample scan of one tile of pixels over its candidate samples, given in sample order.
struct ScanTileArgs {
  const float* candidate_x;
  const float* candidate_y;
  const int32_t* candidate_index;  // position of each candidate in the full sample list
  int32_t candidate_count;
  int32_t x0, y0;                  // top-left pixel of the tile
  int32_t width, height;           // pixels of the tile
  int32_t* index_out;              // width x height winners, row after row, `index_stride` apart
  int32_t index_stride;
};

using ScanTileFn = void (*)(const ScanTileArgs&);

// One pixel against the samples [first, first + count) of x and y, merged into (best, best_j):
// afterwards the least distance and, among samples at that distance, the earliest position. The
// order in which samples are looked at does not change the answer.
struct NearestRunArgs {
  const float* x;
  const float* y;
  int32_t first, count;
  float px, py;
  float best;      // in and out
  int32_t best_j;  // in and out
};

using NearestRunFn = void (*)(NearestRunArgs&);

}  // namespace smeartrace::fast
