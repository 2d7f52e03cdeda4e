// The fast schedule's work for each phase of a render or a picture of its field. Every buffer is
// made before the blur writes its first pixel, so running out of memory still leaves the output
// untouched.
#include "fast/fast_engine.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "blur_kernel.h"
#include "fast/blur_bands.h"
#include "fast/chunks.h"
#include "fast/field_bands.h"
#include "fast/vector_loops.h"
#include "pixel_adapters.h"
#include "render_phases.h"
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
    const int32_t useful = std::max(1, ChunkCount(std::max(height, 0), kTileSize));
    own_.emplace(std::min(ResolveThreadCount(options.threads), useful));
    pool_ = &*own_;
  }
  TaskRunner& get() { return *pool_; }

 private:
  std::optional<ThreadPool> own_;
  TaskRunner* pool_ = nullptr;
};

// Rows of the image a render takes at a time: a multiple of the rows between progress reports,
// with enough blur tasks to keep every thread busy.
int32_t RenderBandRows(const TaskRunner& pool) {
  constexpr int32_t kPer = RenderProgress::kRowsPerReport;
  const int32_t wanted = std::max(100, 4 * BandBlur<Argb8Adapter>::kRowsPerTask * pool.size());
  return (wanted + kPer - 1) / kPer * kPer;
}

// The rows a render of `output` takes at a time. Sizes whose whole field could not be addressed
// are refused as the literal schedule refuses them, though only a band of it is kept.
int32_t RenderBand(const ImageView& output, const TaskRunner& pool) {
  FieldCellCount(output.width, output.height);
  return std::min(RenderBandRows(pool), std::max(output.height, 1));
}

// A render goes down the image a band of rows at a time: the field rows a band needs are found
// (and smoothed across) just before its pixels are blurred, in a few rows of field that are
// reused all the way down, instead of a field as large as the image.
template <typename Adapter>
class RenderWork {
 public:
  RenderWork(std::span<const PathSample> samples, const ImageView& input, const ImageView& output,
             const BlurSettings& settings, const VectorLoops& loops, TaskRunner& pool, RenderProgress& progress,
             PhaseClock& clock)
      : band_(RenderBand(output, pool)),
        band_cells_(output.width, std::min(output.height, band_), DirectionField::Unset{}),
        band_rows_(FieldRows::Of(band_cells_)),
        field_(samples, settings, output.width, output.height, band_, band_rows_, loops, pool, clock),
        blur_(input, output, settings, MakeBlurConstants(settings), loops, pool, progress),
        clock_(clock) {}
  RenderWork(const RenderWork&) = delete;
  RenderWork& operator=(const RenderWork&) = delete;

  int32_t BandRows() const { return field_.band(); }
  void Field(int32_t y0, int32_t y1) { field_.Rows(y0, y1); }
  void Blur(int32_t y0, int32_t y1) {
    blur_.Rows(y0, y1, band_rows_);
    clock_.Mark(Phase::kBlur);
  }

 private:
  int32_t band_;
  DirectionField band_cells_;
  const FieldRows band_rows_;
  FieldBands field_;
  BandBlur<Adapter> blur_;
  PhaseClock& clock_;
};

// A picture of the field takes the whole image as one band, found and smoothed in place.
class FieldWork {
 public:
  FieldWork(std::span<const PathSample> samples, const BlurSettings& settings, DirectionField& field,
            const VectorLoops& loops, TaskRunner& pool, PhaseClock& clock)
      : field_(samples, settings, field.width, field.height, field.height, FieldRows::Of(field), loops, pool, clock) {}
  FieldWork(const FieldWork&) = delete;
  FieldWork& operator=(const FieldWork&) = delete;

  int32_t BandRows() const { return field_.band(); }
  void Field(int32_t y0, int32_t y1) { field_.Rows(y0, y1); }

 private:
  FieldBands field_;
};

}  // namespace

template <PixelDepth Depth>
void RunFastRender(RenderProgress& progress, PhaseClock& clock, std::span<const PF_PathVertex> vertices,
                   const ImageView& input, const ImageView& output, const BlurSettings& settings,
                   const ExecutionOptions& options) {
  using Adapter = typename PixelAdapterFor<Depth>::type;
  ImageView out = output;
  out.width = std::max(output.width, 0);
  out.height = std::max(output.height, 0);
  const VectorLoops& loops = ChooseVectorLoops(options.vector_isa);
  PoolForCall pool_for_call(options, out.height);
  TaskRunner& pool = pool_for_call.get();
  RunPhases(vertices, out.width, out.height, settings, progress, clock, [&](std::span<const PathSample> samples) {
    return RenderWork<Adapter>(samples, input, out, settings, loops, pool, progress, clock);
  });
}

template void RunFastRender<PixelDepth::kArgb8>(RenderProgress&, PhaseClock&, std::span<const PF_PathVertex>,
                                                const ImageView&, const ImageView&, const BlurSettings&,
                                                const ExecutionOptions&);
template void RunFastRender<PixelDepth::kArgb16>(RenderProgress&, PhaseClock&, std::span<const PF_PathVertex>,
                                                 const ImageView&, const ImageView&, const BlurSettings&,
                                                 const ExecutionOptions&);
template void RunFastRender<PixelDepth::kArgbFloat>(RenderProgress&, PhaseClock&, std::span<const PF_PathVertex>,
                                                    const ImageView&, const ImageView&, const BlurSettings&,
                                                    const ExecutionOptions&);

DirectionField BuildFastField(PhaseClock& clock, std::span<const PF_PathVertex> vertices, int32_t width,
                              int32_t height, const BlurSettings& settings, const ExecutionOptions& options) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  PoolForCall pool_for_call(options, height);
  TaskRunner& pool = pool_for_call.get();
  const VectorLoops& loops = ChooseVectorLoops(options.vector_isa);
  RenderProgress silent = RenderProgress::Silent();
  DirectionField field;
  RunPhases(vertices, width, height, settings, silent, clock, [&](std::span<const PathSample> samples) {
    // Unset: the search writes every cell, each band on its own thread, so the pages are first
    // touched in parallel.
    field = DirectionField(width, height, DirectionField::Unset{});
    return FieldWork(samples, settings, field, loops, pool, clock);
  });
  return field;
}

}  // namespace smeartrace::fast
