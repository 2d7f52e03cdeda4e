// Mask paths drawn in an SVG document: the first <path> element (or the one with a given id),
// mapped through the transform attributes of the element and its ancestors.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "smeartrace_engine.h"

namespace smeartrace::cli {

// Coordinates are the document's user units, taken as image pixels: draw the path over the
// image placed at the origin at its pixel size. The root viewBox is not applied.
// Throws CliError when the file cannot be read or parsed, holds no such path, or its path data
// or a transform is malformed.
std::vector<PF_PathVertex> ReadSvgFilePath(const std::filesystem::path& file, const std::optional<std::string>& id);

}  // namespace smeartrace::cli
