// Mask paths drawn in an SVG document: the first <path> element (or the one with a given id),
// mapped through the transform attributes of the element and its ancestors and through the
// root element's viewBox and width/height, so that coordinates come out in CSS pixels.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "smeartrace_engine.h"

namespace smeartrace::cli {

// The chosen path and which one it was, for the renderer's report.
struct SvgPath {
  std::vector<PF_PathVertex> vertices;
  std::string id;             // its id attribute; empty when it has none
  size_t path_count = 0;      // <path> elements in the document
};

// Coordinates are CSS pixels, read as image pixels: the document's user units go through the
// transforms, then through the root viewBox onto a viewport of the root's width and height
// (mm, cm, in, pt, pc or px; 96 px to the inch), as a browser draws the document at 100%.
// Without a viewBox user units are pixels whatever the size units. Throws CliError when the
// file cannot be read or parsed, holds no such path, or its path data, a transform, the
// viewBox or a size is malformed.
SvgPath ReadSvgPath(const std::filesystem::path& file, const std::optional<std::string>& id);

// The vertices of ReadSvgPath alone.
std::vector<PF_PathVertex> ReadSvgFilePath(const std::filesystem::path& file, const std::optional<std::string>& id);

}  // namespace smeartrace::cli
