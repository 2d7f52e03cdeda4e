// The --path argument: SVG path data, an .svg file or a .json vertex file, whichever it names.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "resource_limits.h"
#include "smeartrace_engine.h"

namespace smeartrace::cli {

// The path and, for the renderer's report, which one it is: "mask.svg, id \"swoosh\" (the first of
// 3 paths)", "mask.json" or "path data".
struct PathSource {
  std::vector<PF_PathVertex> vertices;
  std::string description;
};

// Returns the vertex list to hand to the module: at least two vertices (one segment) and at most
// `max_vertices`. `svg_id` picks a path by id and is only valid with an .svg file. Throws CliError.
std::vector<PF_PathVertex> LoadPathArgument(const std::string& argument, const std::optional<std::string>& svg_id,
                                            uint64_t max_vertices = ResourceLimits{}.max_path_vertices);

// LoadPathArgument with the path's description. File extensions match in any case. An argument
// that names an existing file of any other extension is read as a file of SVG path data.
PathSource LoadPath(const std::string& argument, const std::optional<std::string>& svg_id,
                    uint64_t max_vertices = ResourceLimits{}.max_path_vertices);

}  // namespace smeartrace::cli
