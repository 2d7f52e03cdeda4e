// The field phase's vector loop as the search calls it: the record of one tile's scan and the
// loop's type. Plain records only, nothing inline: the vector-loop files include this.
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

}  // namespace smeartrace::fast
