// The fast render sequence. Every buffer is made before the blur pass writes its first pixel, so
// running out of memory still leaves the output untouched.
#include "fast/fast_engine.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <vector>

#include "blur_kernel.h"
#include "cpu_features.h"
#include "fast/bands.h"
#include "fast/blur_bands.h"
#include "fast/kernels.h"
#include "fast/nearest_sample_search.h"
#include "fast/smoothing_bands.h"
#include "path_tessellation.h"
#include "pixel_adapters.h"
#include "thread_pool.h"

namespace smeartrace::fast {

const KernelSet& KernelsFor(VectorIsa wish) {
#if defined(__x86_64__) || defined(_M_X64)
  switch (ChooseVectorPath(wish)) {
    case VectorPath::kAvx512:
      return kAvx512Kernels;
    case VectorPath::kAvx2:
      return kAvx2Kernels;
    case VectorPath::kSse2:
      return kSse2Kernels;
    case VectorPath::kScalar:
      break;
  }
#else
  (void)wish;
#endif
  return kScalarKernels;
}

namespace {

// The caller's pool, or one made for this call; fewer threads than rows of tiles would idle.
class PoolForCall {
 public:
  PoolForCall(const ExecutionOptions& options, int32_t height) {
    if (options.pool) {
      pool_ = options.pool;
      return;
    }
    const int32_t useful = std::max(1, BandCount(height, kTileSize));
    own_.emplace(std::min(ResolveThreadCount(options.threads), useful));
    pool_ = &*own_;
  }
  ThreadPool& get() { return *pool_; }

 private:
  std::optional<ThreadPool> own_;
  ThreadPool* pool_ = nullptr;
};

// Adds the time since the last mark to a phase, when timings are asked for.
class PhaseClock {
 public:
  explicit PhaseClock(PhaseTimings* timings) : timings_(timings), last_(Now()) {}
  void Mark(double PhaseTimings::*phase) {
    if (!timings_) return;
    const auto now = Now();
    timings_->*phase += std::chrono::duration<double>(now - last_).count();
    last_ = now;
  }

 private:
  static std::chrono::steady_clock::time_point Now() { return std::chrono::steady_clock::now(); }
  PhaseTimings* timings_;
  std::chrono::steady_clock::time_point last_;
};

void Report(const ProgressCallback& progress, int32_t current) {
  if (progress) progress(current, 100);
}

// Tessellation and field, with the reports that frame them. `field` is created in between.
void BuildField(const ProgressCallback& progress, std::span<const PF_PathVertex> vertices, int32_t width,
                int32_t height, const BlurSettings& settings, const KernelSet& kernels, ThreadPool& pool,
                PhaseClock& clock, std::optional<DirectionField>& field) {
  Report(progress, 0);
  const std::vector<PathSample> samples = TessellateForRender(vertices, width, height, settings, progress);
  clock.Mark(&PhaseTimings::tessellation);

  // Unset: the search writes every cell (or clears them all when there is no sample), each band
  // on its own thread, so the pages are first touched in parallel.
  field.emplace(width, height, DirectionField::Unset{});
  Report(progress, 40);
  BuildDirectionFieldFast(samples, *field, kernels, pool);
  clock.Mark(&PhaseTimings::field);
  if (settings.smoothness > 0.0f) SmoothDirectionFieldFast(*field, settings.smoothness, kernels, pool);
  clock.Mark(&PhaseTimings::smoothing);
}

}  // namespace

template <PixelDepth Depth>
void RunFastEngine(const ProgressCallback& progress, std::span<const PF_PathVertex> vertices, const ImageView& input,
                   const ImageView& output, const BlurSettings& settings, const ExecutionOptions& options) {
  using Adapter = typename PixelAdapterFor<Depth>::type;
  PhaseClock clock(options.timings);
  const int32_t width = std::max(output.width, 0);
  const int32_t height = std::max(output.height, 0);
  const KernelSet& kernels = KernelsFor(options.vector_isa);
  PoolForCall pool(options, height);

  std::optional<DirectionField> field;
  BuildField(progress, vertices, width, height, settings, kernels, pool.get(), clock, field);
  Report(progress, 60);

  ImageView out = output;
  out.width = width;
  out.height = height;
  BlurBands<Adapter>(*field, input, out, settings, MakeBlurConstants(settings), kernels, pool.get(), progress);
  clock.Mark(&PhaseTimings::blur);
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
  PoolForCall pool(options, height);
  std::optional<DirectionField> field;
  BuildField({}, vertices, width, height, settings, KernelsFor(options.vector_isa), pool.get(), clock, field);
  return std::move(*field);
}

}  // namespace smeartrace::fast
