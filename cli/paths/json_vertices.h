// Mask paths given as the host would hand them over: a JSON list of vertices whose handles are
// absolute positions, passed to the module unchanged.
#pragma once

#include <filesystem>
#include <string_view>
#include <vector>

#include "smeartrace_engine.h"

namespace smeartrace::cli {

// {"vertices": [{"x": 0, "y": 0, "tan_in_x": 0, "tan_in_y": 0, "tan_out_x": 5, "tan_out_y": 0}, ...]}
// Every vertex needs "x" and "y"; a handle left out (both its numbers) lies on the vertex, a
// corner there; other members are ignored. Throws CliError saying what is
// wrong and where.
std::vector<PF_PathVertex> ParseJsonVertices(std::string_view text, std::string_view source_name);
std::vector<PF_PathVertex> ReadJsonVertices(const std::filesystem::path& file);

}  // namespace smeartrace::cli
