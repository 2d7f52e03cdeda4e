// The literal schedule, kept as the reference the fast one is checked against: one thread, a field
// as large as the image found by the exhaustive nearest-sample search and smoothed through a full
// copy of itself, and one pow per sample of the blur. Its phases and progress reports are the
// ones every schedule runs (render_phases.h).
#pragma once

#include <span>

#include "direction_field.h"
#include "phase_clock.h"
#include "render_progress.h"
#include "smeartrace_engine.h"

namespace smeartrace {

template <PixelDepth Depth>
void RunReferenceRender(RenderProgress& progress, PhaseClock& clock, std::span<const PF_PathVertex> vertices,
                        const ImageView& input, const ImageView& output, const BlurSettings& settings);

// The field (smoothed when the settings ask for it) that a literal render of this size uses.
DirectionField BuildReferenceField(PhaseClock& clock, std::span<const PF_PathVertex> vertices, int32_t width,
                                   int32_t height, const BlurSettings& settings);

}  // namespace smeartrace
