// The engine's entry points: the float state every call runs under, the progress reports handed
// back under the caller's own, and the choice of schedule, for renders and for the field a
// render uses. The schedules themselves live in reference_schedule.cpp and fast/.
#include "fast/fast_engine.h"
#include "float_environment.h"
#include "reference_schedule.h"
#include "render_field.h"
#include "smeartrace_engine.h"

namespace smeartrace {

template <PixelDepth Depth>
void RunBlurEngine(const ProgressCallback& progress, std::span<const PF_PathVertex> vertices, const ImageView& input,
                   const ImageView& output, const BlurSettings& settings, const ExecutionOptions& options) {
  // The same bits whatever float state the caller runs with; progress reports go back to the
  // caller under its own.
  const PinnedFloatEnvironment pinned;
  ProgressCallback report;
  if (progress)
    report = [&progress](int32_t current, int32_t total) {
      PinnedFloatEnvironment::CallAsCaller([&] { progress(current, total); });
    };
  CancelCheck cancel;
  if (options.cancel)
    cancel = [&options] {
      bool stop = false;
      PinnedFloatEnvironment::CallAsCaller([&] { stop = options.cancel(); });
      return stop;
    };
  RenderProgress render_progress(report, cancel, output.height);
  PhaseClock clock(options.timings);
  if (options.schedule == Schedule::kReference) {
    RunReferenceRender<Depth>(render_progress, clock, vertices, input, output, settings);
  } else {
    fast::RunFastRender<Depth>(render_progress, clock, vertices, input, output, settings, options);
  }
  if (render_progress.stopped()) throw RenderCancelled();
}

template void RunBlurEngine<PixelDepth::kArgb8>(const ProgressCallback&, std::span<const PF_PathVertex>,
                                                const ImageView&, const ImageView&, const BlurSettings&,
                                                const ExecutionOptions&);
template void RunBlurEngine<PixelDepth::kArgb16>(const ProgressCallback&, std::span<const PF_PathVertex>,
                                                 const ImageView&, const ImageView&, const BlurSettings&,
                                                 const ExecutionOptions&);
template void RunBlurEngine<PixelDepth::kArgbFloat>(const ProgressCallback&, std::span<const PF_PathVertex>,
                                                    const ImageView&, const ImageView&, const BlurSettings&,
                                                    const ExecutionOptions&);

void RunBlurEngine(PixelDepth depth, const ProgressCallback& progress, std::span<const PF_PathVertex> vertices,
                   const ImageView& input, const ImageView& output, const BlurSettings& settings,
                   const ExecutionOptions& options) {
  VisitDepth(depth, [&](auto traits) {
    RunBlurEngine<decltype(traits)::kDepth>(progress, vertices, input, output, settings, options);
  });
}

DirectionField BuildRenderField(std::span<const PF_PathVertex> vertices, int32_t width, int32_t height,
                                const BlurSettings& settings, const ExecutionOptions& options) {
  const PinnedFloatEnvironment pinned;
  PhaseClock clock(options.timings);
  if (options.schedule == Schedule::kReference) return BuildReferenceField(clock, vertices, width, height, settings);
  return fast::BuildFastField(clock, vertices, width, height, settings, options);
}

}  // namespace smeartrace
