// The engine entry: the choice of schedule, and the literal schedule itself (the fixed sequence
// of phases, the buffers one render owns, and the progress schedule 0, 10, 30, 40, 60, every 50
// rows, 100), kept as the reference the fast one is checked against.
#include <vector>

#include "blur_pass.h"
#include "direction_field.h"
#include "fast/fast_engine.h"
#include "field_smoothing.h"
#include "float_environment.h"
#include "path_tessellation.h"
#include "render_field.h"
#include "smeartrace_engine.h"

namespace smeartrace {

namespace {

void Report(const ProgressCallback& progress, int32_t current) {
  if (progress) progress(current, 100);
}

template <PixelDepth Depth>
void RunReferenceEngine(const ProgressCallback& progress, std::span<const PF_PathVertex> vertices,
                        const ImageView& input, const ImageView& output, const BlurSettings& settings) {
  using Adapter = typename PixelAdapterFor<Depth>::type;
  const int32_t width = output.width < 0 ? 0 : output.width;
  const int32_t height = output.height < 0 ? 0 : output.height;

  Report(progress, 0);
  // Destroyed in reverse order of making (field, then samples), on every way out.
  const std::vector<PathSample> samples = TessellateForRender(vertices, width, height, settings, progress);

  DirectionField field(width, height);
  Report(progress, 40);

  BuildDirectionField(samples, field);
  if (settings.smoothness > 0.0f) SmoothDirectionField(field, width, height, settings.smoothness);
  Report(progress, 60);

  const BlurConstants constants = MakeBlurConstants(settings);
  BlurRows<Adapter>(field, input, output, settings, constants, 0, height, &progress);
  Report(progress, 100);
}

}  // namespace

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
  if (options.schedule == Schedule::kReference)
    return RunReferenceEngine<Depth>(report, vertices, input, output, settings);
  fast::RunFastEngine<Depth>(report, vertices, input, output, settings, options);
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
  switch (depth) {
    case PixelDepth::kArgb8:
      return RunBlurEngine<PixelDepth::kArgb8>(progress, vertices, input, output, settings, options);
    case PixelDepth::kArgb16:
      return RunBlurEngine<PixelDepth::kArgb16>(progress, vertices, input, output, settings, options);
    case PixelDepth::kArgbFloat:
      return RunBlurEngine<PixelDepth::kArgbFloat>(progress, vertices, input, output, settings, options);
  }
}

DirectionField BuildRenderField(std::span<const PF_PathVertex> vertices, int32_t width, int32_t height,
                                const BlurSettings& settings, const ExecutionOptions& options) {
  const PinnedFloatEnvironment pinned;
  if (options.schedule != Schedule::kReference) return fast::BuildFieldFast(vertices, width, height, settings, options);
  width = width < 0 ? 0 : width;
  height = height < 0 ? 0 : height;
  DirectionField field = BuildDirectionField(TessellateForRender(vertices, width, height, settings, {}), width, height);
  if (settings.smoothness > 0.0f) SmoothDirectionField(field, width, height, settings.smoothness);
  return field;
}

}  // namespace smeartrace
