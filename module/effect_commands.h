// The small command handlers: global set-up, smart pre-render and about.
#pragma once

#include "host_api.h"

namespace smeartrace {

// Reports the effect version and the global out-flags. Reads nothing from the host.
PF_Err GlobalSetup(PF_OutData& out_data);

// Claims exactly the requested rectangle as both the result and the largest result.
PF_Err SmartPreRender(PF_PreRenderExtra& extra);

// Writes the about message into return_msg through the host's ANSI suite; writes nothing under
// the 'PrMr' host.
PF_Err About(const PF_InData& in_data, PF_OutData& out_data);

}  // namespace smeartrace
