// The render command: pixel format to depth, the copy of the input, the mask path out of the
// host, the controls into BlurSettings, one engine call, and the path back in.
#pragma once

#include <span>

#include "control_settings.h"
#include "host_api.h"
#include "smeartrace_engine.h"

namespace smeartrace {

// The engine call the front end makes; a parameter so tests can watch or fail it.
using EngineCall = void (*)(PixelDepth depth, const ProgressCallback& progress,
                            std::span<const smeartrace::PF_PathVertex> vertices, const ImageView& input,
                            const ImageView& output, const BlurSettings& settings, const ExecutionOptions& options);

// The depth the engine runs at for a host pixel format (8-bit for every unknown code).
PixelDepth DepthForPixelFormat(PF_PixelFormat format);

// The debug line naming a host pixel format, newline included.
const char* PixelFormatDebugLine(PF_PixelFormat format);

// Queries the output's pixel format, writes the debug line (in two pieces) and renders at that
// depth.
// Returns PF_Err_NONE; failures leave as a thrown HostError or a standard exception.
PF_Err RenderCommand(const PF_InData& in_data, PF_ParamDef* const params[], const PF_EffectWorld& output,
                     EngineCall engine = &RunBlurEngine);

// Copies the input layer into the output, then, when a mask path with at least one segment is
// there, blurs along it. The path is checked back in and every suite released on every way out.
void RenderFrontEnd(PixelDepth depth, const PF_InData& in_data, PF_ParamDef* const params[],
                    const PF_EffectWorld& output, EngineCall engine = &RunBlurEngine);

}  // namespace smeartrace
