// Splitting an extent of pixels into equal bands, in arithmetic that cannot overflow for any
// extent an int32 holds.
#pragma once

#include <algorithm>
#include <cstdint>

namespace smeartrace::fast {

// Bands of `per` covering [0, extent), extent >= 0.
inline int32_t BandCount(int32_t extent, int32_t per) { return extent / per + (extent % per != 0 ? 1 : 0); }

// First and one-past-last index of band `band`.
inline int32_t BandBegin(int32_t band, int32_t per) { return static_cast<int32_t>(int64_t{band} * per); }
inline int32_t BandEnd(int32_t band, int32_t per, int32_t extent) {
  return static_cast<int32_t>(std::min<int64_t>(extent, (int64_t{band} + 1) * per));
}

}  // namespace smeartrace::fast
