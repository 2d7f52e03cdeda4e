// The field phases of the fast schedule a band of rows at a time: each band's rows are found by
// the spatial index and smoothed across, and written wherever the caller keeps them (a few reused
// rows for a render, the whole field for a picture of it). Smoothing needs the rows within its
// radius above and below a band, so those are found into a ring of rows (row y in slot y mod its
// size) that moves down with the bands; each field row is still found once, and each cell takes
// the literal operations. When one band covers the image the ring is the caller's rows themselves.
#pragma once

#include <cstdint>
#include <span>

#include "direction_field.h"
#include "fast/field_rows.h"
#include "fast/nearest_sample_search.h"
#include "fast/smoothing_bands.h"
#include "phase_clock.h"

namespace smeartrace::fast {

struct VectorLoops;

class FieldBands {
 public:
  // For a field `width` x `height` whose bands of at most `band` rows go to `to`. Makes every
  // buffer the phases need.
  FieldBands(std::span<const PathSample> samples, const BlurSettings& settings, int32_t width, int32_t height,
             int32_t band, const FieldRows& to, const VectorLoops& loops, TaskRunner& pool, PhaseClock& clock);
  FieldBands(const FieldBands&) = delete;
  FieldBands& operator=(const FieldBands&) = delete;

  int32_t band() const { return band_; }
  // Rows [y0, y1) of the finished field into `to`; bands come in order from the top.
  void Rows(int32_t y0, int32_t y1);

 private:
  int32_t height_, band_;
  const VectorLoops& loops_;
  TaskRunner& pool_;
  PhaseClock& clock_;
  NearestSampleSearch search_;
  FieldSmoother smoother_;
  DirectionField ring_cells_;
  FieldRows ring_, to_;
  int32_t built_ = 0;  // with smoothing: ring rows [0, built_) have been found and smoothed across
};

}  // namespace smeartrace::fast
