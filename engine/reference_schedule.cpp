// The literal schedule's work for each phase: the whole image is one band, its field found and
// smoothed at once, then blurred pixel after pixel.
#include "reference_schedule.h"

#include <algorithm>

#include "blur_kernel.h"
#include "blur_pass.h"
#include "field_smoothing.h"
#include "pixel_adapters.h"
#include "render_phases.h"

namespace smeartrace {

namespace {

// The field phases over the whole of `field`, which the caller made (zero) at the render's size.
class FieldWork {
 public:
  // Holds references only, so the samples, settings, field and clock must outlive it; RunPhases
  // ensures this by destroying the work before its samples.
  FieldWork(std::span<const PathSample> samples, const BlurSettings& settings, DirectionField& field,
            PhaseClock& clock)
      : samples_(samples), settings_(settings), field_(field), clock_(clock) {}
  // Copying is deleted, and with it no move is declared either; make_work returns it as a prvalue,
  // which is built in place.
  FieldWork(const FieldWork&) = delete;
  FieldWork& operator=(const FieldWork&) = delete;

  // One band holding every row, and at least 1 as RunPhases requires: a zero-height render still
  // gets one Field(0, 0) call and no blur.
  int32_t BandRows() const { return std::max(field_.height, 1); }
  // The one band: every row.
  void Field(int32_t, int32_t) {
    // The row range is ignored: with the band as tall as the image, RunPhases calls this once, for
    // y0 = 0, so the whole field is built here.
    BuildDirectionField(samples_, field_);
    clock_.Mark(Phase::kField);
    // Zero, negative or NaN smoothness skips the smoothing and its kSmoothing mark.
    if (settings_.smoothness > 0.0f) {
      SmoothDirectionField(field_, field_.width, field_.height, settings_.smoothness);
      clock_.Mark(Phase::kSmoothing);
    }
  }

 private:
  std::span<const PathSample> samples_;
  const BlurSettings& settings_;
  DirectionField& field_;
  PhaseClock& clock_;
};

template <typename Adapter>
class RenderWork {
 public:
  // Members are made in declaration order, so field_ exists, sized to the output, before
  // field_work_ binds its reference to it.
  RenderWork(std::span<const PathSample> samples, const ImageView& input, const ImageView& output,
             const BlurSettings& settings, RenderProgress& progress, PhaseClock& clock)
      : field_(output.width, output.height),
        field_work_(samples, settings, field_, clock),
        input_(input),
        output_(output),
        settings_(settings),
        constants_(MakeBlurConstants(settings)),
        progress_(progress),
        clock_(clock) {}
  // A copy would leave field_work_ referring to the source's field_, so copying is deleted.
  RenderWork(const RenderWork&) = delete;
  RenderWork& operator=(const RenderWork&) = delete;

  int32_t BandRows() const { return field_work_.BandRows(); }
  void Field(int32_t y0, int32_t y1) { field_work_.Field(y0, y1); }
  // Called once per render, over rows [0, height), after the whole field exists.
  void Blur(int32_t y0, int32_t y1) {
    BlurRows<Adapter>(field_, input_, output_, settings_, constants_, y0, y1, &progress_);
    clock_.Mark(Phase::kBlur);
  }

 private:
  DirectionField field_;
  FieldWork field_work_;
  const ImageView& input_;
  const ImageView& output_;
  const BlurSettings& settings_;
  const BlurConstants constants_;
  RenderProgress& progress_;
  PhaseClock& clock_;
};

}  // namespace

template <PixelDepth Depth>
void RunReferenceRender(RenderProgress& progress, PhaseClock& clock, std::span<const PF_PathVertex> vertices,
                        const ImageView& input, const ImageView& output, const BlurSettings& settings) {
  using Adapter = typename PixelAdapterFor<Depth>::type;
  // Negative sizes become 0, so the band loop in RunPhases runs over no rows.
  const int32_t width = std::max(output.width, 0);
  const int32_t height = std::max(output.height, 0);
  RunPhases(vertices, width, height, settings, progress, clock, [&](std::span<const PathSample> samples) {
    return RenderWork<Adapter>(samples, input, output, settings, progress, clock);
  });
}

// The template is defined in this file, so each of the three depths is instantiated here for its
// callers.
template void RunReferenceRender<PixelDepth::kArgb8>(RenderProgress&, PhaseClock&, std::span<const PF_PathVertex>,
                                                     const ImageView&, const ImageView&, const BlurSettings&);
template void RunReferenceRender<PixelDepth::kArgb16>(RenderProgress&, PhaseClock&, std::span<const PF_PathVertex>,
                                                      const ImageView&, const ImageView&, const BlurSettings&);
template void RunReferenceRender<PixelDepth::kArgbFloat>(RenderProgress&, PhaseClock&,
                                                         std::span<const PF_PathVertex>, const ImageView&,
                                                         const ImageView&, const BlurSettings&);

DirectionField BuildReferenceField(PhaseClock& clock, std::span<const PF_PathVertex> vertices, int32_t width,
                                   int32_t height, const BlurSettings& settings) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  // No callback and no cancel check: Stop never says stop, so every phase runs and the field is
  // always built.
  RenderProgress silent = RenderProgress::Silent();
  DirectionField field;
  RunPhases(vertices, width, height, settings, silent, clock, [&](std::span<const PathSample> samples) {
    // Made inside make_work, after the path is sampled; field outlives RunPhases, and FieldWork
    // has no Blur, so no rows are blurred.
    field = DirectionField(width, height);
    return FieldWork(samples, settings, field, clock);
  });
  return field;
}

}  // namespace smeartrace
