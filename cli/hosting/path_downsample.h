// The mask path as a host at a preview resolution hands it over: a host draws the mask on the
// downsampled layer, so the module gets its vertices in that layer's pixels and takes them as
// they come.
#pragma once

#include <span>
#include <vector>

#include "host_api.h"
#include "smeartrace_engine.h"

namespace smeartrace::cli {

// Every vertex and handle of a path in full-resolution pixels, scaled by NUM/DEN (in double, as
// the host's own vertices are; 1/1 leaves every number as it is).
std::vector<PF_PathVertex> DownsamplePath(std::span<const PF_PathVertex> path, PF_RationalScale downsample);

}  // namespace smeartrace::cli
