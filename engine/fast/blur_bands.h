// The blur pass in bands of rows on the pool's threads. Each span of a row is planned by the
// vector loop, its blurred pixels are summed and finished by the vector loop in batches, and the
// calling thread makes the row reports in order. A render can blur the image a band at a
// time, reading each band's field rows wherever they are kept.
#pragma once

#include <cstdint>
#include <vector>

#include "blur_kernel.h"
#include "direction_field.h"
#include "fast/blur_loop.h"
#include "fast/field_rows.h"
#include "fast/taper_table.h"
#include "render_progress.h"
#include "smeartrace_engine.h"

namespace smeartrace {
class TaskRunner;
}

namespace smeartrace::fast {

struct VectorLoops;

// One thread's plan of a row span and its batch of blurred pixels.
struct RowBatch {
  std::vector<int32_t> plan_n, order, x, n, weight_offset;
  std::vector<float> plan_vx, plan_vy, vx, vy, position_scale;
  explicit RowBatch(size_t width)
      : plan_n(width), order(width), x(width), n(width), weight_offset(width), plan_vx(width), plan_vy(width),
        vx(width), vy(width), position_scale(width) {}
};

// Everything the blur allocates is made by the constructor, before any output pixel is written.
template <typename Adapter>
class BandBlur {
 public:
  BandBlur(const ImageView& input, const ImageView& output, const BlurSettings& settings,
           const BlurConstants& constants, const VectorLoops& loops, TaskRunner& pool, RenderProgress& progress);
  // Blurs rows [y_begin, y_end) with their field rows; bands go from the top down, each starting
  // on a multiple of ten rows. The report due before row y is made once every row above it is done.
  void Rows(int32_t y_begin, int32_t y_end, const FieldRows& field);

  static constexpr int32_t kRowsPerTask = 10;
  static_assert(RenderProgress::kRowsPerReport % kRowsPerTask == 0, "a task never straddles a row report");

 private:
  void Span(int32_t y, int32_t x_begin, int32_t x_end, const FieldRows& field, RowBatch& b);

  const ImageView input_, output_;
  const BlurSettings settings_;
  const BlurConstants constants_;
  PlanSpanFn plan_loop_;
  TaskRunner& pool_;
  RenderProgress& progress_;
  TaperTable table_;
  BlurBatchFn batch_loop_;
  std::vector<const uint8_t*> rows_;
  std::vector<RowBatch> batches_;
  bool offsets_fit_ = false;
};

// The whole blur pass over a whole field, reporting nothing (the benchmark of the blur phase alone).
template <typename Adapter>
void BlurBands(const DirectionField& field, const ImageView& input, const ImageView& output,
               const BlurSettings& settings, const BlurConstants& constants, const VectorLoops& loops,
               TaskRunner& pool);

}  // namespace smeartrace::fast
