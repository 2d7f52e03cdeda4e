// The --path argument: SVG path data, an .svg file or a .json vertex file, whichever it names.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "resource_limits.h"
#include "smeartrace_engine.h"

namespace smeartrace::cli {

// Returns the vertex list to hand to the module: at least two vertices (one segment) and at most
// `max_vertices`. `svg_id` picks a path by id and is only valid with an .svg file. Throws CliError.
std::vector<PF_PathVertex> LoadPathArgument(const std::string& argument, const std::optional<std::string>& svg_id,
                                            uint64_t max_vertices = ResourceLimits{}.max_path_vertices);

}  // namespace smeartrace::cli
