// The fast schedule of a render: the same phases and progress reports as the literal one
// (render_phases.h), with the field from the spatial index, field, smoothing and blur in bands on
// a pool of threads, and the vector loops of the best instruction set the processor has.
#pragma once

#include <span>

#include "direction_field.h"
#include "phase_clock.h"
#include "render_progress.h"
#include "smeartrace_engine.h"

namespace smeartrace::fast {

template <PixelDepth Depth>
void RunFastRender(RenderProgress& progress, PhaseClock& clock, std::span<const PF_PathVertex> vertices,
                   const ImageView& input, const ImageView& output, const BlurSettings& settings,
                   const ExecutionOptions& options);

// The field (smoothed when the settings ask for it) that a fast render of this size uses.
DirectionField BuildFastField(PhaseClock& clock, std::span<const PF_PathVertex> vertices, int32_t width,
                              int32_t height, const BlurSettings& settings, const ExecutionOptions& options);

}  // namespace smeartrace::fast
