// Mask paths drawn in an SVG document: the first drawn <path> element, else the first drawn basic
// shape (or the element with a given id), mapped through the transform attributes of the element and its ancestors and through the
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
  std::string element;        // "path", or the basic shape it was read from ("circle")
  size_t candidate_count = 0; // drawn elements of its kind (<path>, or basic shapes) it was the first of
};

// Coordinates are CSS pixels, read as image pixels: the document's user units go through the
// transforms, then through the root viewBox onto a viewport of the root's width and height
// (mm, cm, in, pt, pc or px; 96 px to the inch), as a browser draws the document at 100%.
// Without a viewBox user units are pixels whatever the size units. Elements under <defs>,
// <clipPath>, <mask>, <marker>, <pattern> or <symbol> are not drawn as they stand and are taken
// only by id. Throws CliError when the file cannot be read or parsed, holds no such element (an
// unknown id lists the ids of its paths and shapes), or its path data, a shape's attribute, a
// transform, the viewBox or a size is malformed.
SvgPath ReadSvgPath(const std::filesystem::path& file, const std::optional<std::string>& id);

// The vertices of ReadSvgPath alone.
std::vector<PF_PathVertex> ReadSvgFilePath(const std::filesystem::path& file, const std::optional<std::string>& id);

}  // namespace smeartrace::cli
