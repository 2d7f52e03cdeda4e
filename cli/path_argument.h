// The --path argument: SVG path data, an .svg file or a .json vertex file, whichever it names.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "smeartrace_engine.h"

namespace smeartrace::cli {

// Returns the vertex list to hand to the module: at least two vertices (one segment).
// `svg_id` picks a path by id and is only valid with an .svg file. Throws CliError.
std::vector<PF_PathVertex> LoadPathArgument(const std::string& argument, const std::optional<std::string>& svg_id);

}  // namespace smeartrace::cli
