// The order of the field phases within a band: find the rows the band's smoothing reaches, smooth
// them across, then down into the band.
#include "fast/field_bands.h"

#include <algorithm>

#include "thread_pool.h"

namespace smeartrace::fast {

// The initialisers read earlier fields (band_ reads height_, ring_cells_ reads smoother_), so the
// field order in the header matters. Band is held in [1, max(height, 1)]: height 100 with band 500
// gives 100.
FieldBands::FieldBands(std::span<const PathSample> samples, const BlurSettings& settings, int32_t width,
                       int32_t height, int32_t band, const FieldRows& to, const VectorLoops& loops, TaskRunner& pool,
                       PhaseClock& clock)
    : height_(std::max(height, 0)),
      band_(std::clamp(band, 1, std::max(height_, 1))),
      loops_(loops),
      pool_(pool),
      clock_(clock),
      search_(samples, width, pool.size()),
      smoother_(settings.smoothness > 0.0f ? settings.smoothness : 0.0f, width, height_, band_, pool.size(), loops),
      ring_cells_(width, smoother_.active() && band_ < height_ ? std::min(height_, band_ + 2 * smoother_.radius()) : 0,
                  DirectionField::Unset{}),
      ring_(band_ < height_ ? FieldRows::Of(ring_cells_) : to),
      to_(to) {}

void FieldBands::Rows(int32_t y0, int32_t y1) {
  // An empty or reversed range leaves built_ as it is.
  if (y1 <= y0) return;
  if (!smoother_.active()) {
    search_.FillRows(y0, y1, to_, loops_, pool_);
    clock_.Mark(Phase::kField);
    return;
  }
  // Rows are found and smoothed across up to the radius past the band, so the vertical pass has
  // every row it reads. For example, with height 100 and radius 3, band [0, 16) builds [0, 19),
  // and band [16, 32) then builds only [19, 35).
  const int32_t needed = static_cast<int32_t>(std::min<int64_t>(height_, int64_t{y1} + smoother_.radius()));
  search_.FillRows(built_, needed, ring_, loops_, pool_);
  clock_.Mark(Phase::kField);
  smoother_.Horizontal(built_, needed, ring_, pool_);
  built_ = needed;
  // This runs only after built_ has moved, so it reads ring rows that the two calls above have
  // finished.
  smoother_.Vertical(y0, y1, ring_, to_, pool_);
  clock_.Mark(Phase::kSmoothing);
}

}  // namespace smeartrace::fast
