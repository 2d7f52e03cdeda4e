// The direction field a render with these settings uses: the same phases and the same schedule
// choice as the engine entry, without the blur. Pictures of the field (field_picture.h) read it;
// the tests compare it between schedules cell by cell.
#pragma once

#include <span>

#include "direction_field.h"
#include "smeartrace_engine.h"

namespace smeartrace {

DirectionField BuildRenderField(std::span<const PF_PathVertex> vertices, int32_t width, int32_t height,
                                const BlurSettings& settings, const ExecutionOptions& options = {});

}  // namespace smeartrace
