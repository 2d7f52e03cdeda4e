// The fast render sequence. Every buffer is made before the blur pass writes its first pixel, so
// running out of memory still leaves the output untouched.
#include "fast/fast_engine.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "blur_kernel.h"
#include "fast/blur_bands.h"
#include "fast/chunks.h"
#include "fast/nearest_sample_search.h"
#include "fast/smoothing_bands.h"
#include "fast/vector_loops.h"
#include "path_tessellation.h"
#include "phase_clock.h"
#include "pixel_adapters.h"
#include "thread_pool.h"

namespace smeartrace::fast {

namespace {

// The caller's pool, or one made for this call; fewer threads than rows of tiles would idle.
class PoolForCall {
 public:
  PoolForCall(const ExecutionOptions& options, int32_t height) {
    if (options.pool) {
      pool_ = options.pool;
      return;
    }
    const int32_t useful = std::max(1, ChunkCount(height, kTileSize));
    own_.emplace(std::min(ResolveThreadCount(options.threads), useful));
    pool_ = &*own_;
  }
  ThreadPool& get() { return *pool_; }

 private:
  std::optional<ThreadPool> own_;
  ThreadPool* pool_ = nullptr;
};

void Report(const ProgressCallback& progress, int32_t current) {
  if (progress) progress(current, 100);
}

// Rows of the image a render takes at a time: a multiple of the 50 rows between progress
// reports, with enough ten-row blur tasks to keep every thread busy.
int32_t BandRows(const ThreadPool& pool) {
  const int32_t wanted = std::max(100, 40 * pool.size());
  return (wanted + 49) / 50 * 50;
}

}  // namespace

// The render goes down the image a band of rows at a time: the field rows a band needs are
// found (and smoothed across) just before its pixels are blurred, in a few rows of field that are
// reused all the way down, instead of a field as large as the image. Each field row is still
// computed once, and each cell with the literal operations. The reports of the field phases
// (40 and 60) come in their order before the first band.
template <PixelDepth Depth>
void RunFastEngine(const ProgressCallback& progress, std::span<const PF_PathVertex> vertices, const ImageView& input,
                   const ImageView& output, const BlurSettings& settings, const ExecutionOptions& options) {
  using Adapter = typename PixelAdapterFor<Depth>::type;
  PhaseClock clock(options.timings);
  const int32_t width = std::max(output.width, 0);
  const int32_t height = std::max(output.height, 0);
  const VectorLoops& loops = ChooseVectorLoops(options.vector_isa);
  PoolForCall pool_for_call(options, height);
  ThreadPool& pool = pool_for_call.get();

  Report(progress, 0);
  const std::vector<PathSample> samples = TessellateForRender(vertices, width, height, settings, progress);
  clock.Mark(Phase::kTessellation);

  // Everything is allocated here, before the first output pixel is written. Sizes whose whole
  // field could not be addressed are refused as the literal schedule refuses them, though only
  // a band of it is kept.
  FieldCellCount(width, height);
  const int32_t band = std::min(BandRows(pool), std::max(height, 1));
  NearestSampleSearch search(samples, width, pool.size());
  FieldSmoother smoother(settings.smoothness > 0.0f ? settings.smoothness : 0.0f, width, height, band, pool.size(),
                         loops);
  const int32_t r = smoother.active() ? smoother.radius() : 0;
  // Smoothing needs the rows within the radius above and below a band: a ring of them, row y
  // in slot y mod its size; the band's own smoothed rows go to a second block.
  DirectionField ring_cells(width, smoother.active() ? std::min(height, band + 2 * r) : 0, DirectionField::Unset{});
  DirectionField band_cells(width, std::min(height, band), DirectionField::Unset{});
  const FieldRows ring = FieldRows::Of(ring_cells);
  const FieldRows band_rows = FieldRows::Of(band_cells);
  ImageView out = output;
  out.width = width;
  out.height = height;
  const BlurConstants constants = MakeBlurConstants(settings);
  BandBlur<Adapter> blur(input, out, settings, constants, loops, pool, progress);
  clock.Mark(Phase::kField);

  Report(progress, 40);
  Report(progress, 60);
  int32_t built = 0;  // smoothing: ring rows [0, built) have been found and smoothed across
  for (int32_t y0 = 0; y0 < height; y0 += band) {
    const int32_t y1 = std::min(height, y0 + band);
    if (smoother.active()) {
      const int32_t needed = std::min(height, y1 + r);
      search.FillRows(built, needed, ring, loops, pool);
      clock.Mark(Phase::kField);
      smoother.Horizontal(built, needed, ring, pool);
      built = needed;
      smoother.Vertical(y0, y1, ring, band_rows, pool);
      clock.Mark(Phase::kSmoothing);
    } else {
      search.FillRows(y0, y1, band_rows, loops, pool);
      clock.Mark(Phase::kField);
    }
    blur.Rows(y0, y1, band_rows);
    clock.Mark(Phase::kBlur);
  }
  blur.Finish();
  clock.Mark(Phase::kBlur);
  Report(progress, 100);
}

template void RunFastEngine<PixelDepth::kArgb8>(const ProgressCallback&, std::span<const PF_PathVertex>,
                                                const ImageView&, const ImageView&, const BlurSettings&,
                                                const ExecutionOptions&);
template void RunFastEngine<PixelDepth::kArgb16>(const ProgressCallback&, std::span<const PF_PathVertex>,
                                                 const ImageView&, const ImageView&, const BlurSettings&,
                                                 const ExecutionOptions&);
template void RunFastEngine<PixelDepth::kArgbFloat>(const ProgressCallback&, std::span<const PF_PathVertex>,
                                                    const ImageView&, const ImageView&, const BlurSettings&,
                                                    const ExecutionOptions&);

DirectionField BuildFieldFast(std::span<const PF_PathVertex> vertices, int32_t width, int32_t height,
                              const BlurSettings& settings, const ExecutionOptions& options) {
  PhaseClock clock(options.timings);
  width = std::max(width, 0);
  height = std::max(height, 0);
  PoolForCall pool_for_call(options, height);
  ThreadPool& pool = pool_for_call.get();
  const VectorLoops& loops = ChooseVectorLoops(options.vector_isa);
  const std::vector<PathSample> samples = TessellateForRender(vertices, width, height, settings, {});
  clock.Mark(Phase::kTessellation);
  // Unset: the search writes every cell, each band on its own thread, so the pages are first
  // touched in parallel.
  DirectionField field(width, height, DirectionField::Unset{});
  BuildDirectionFieldFast(samples, field, loops, pool);
  clock.Mark(Phase::kField);
  if (settings.smoothness > 0.0f) SmoothDirectionFieldFast(field, settings.smoothness, loops, pool);
  clock.Mark(Phase::kSmoothing);
  return field;
}

}  // namespace smeartrace::fast
