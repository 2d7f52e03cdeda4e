// SVG path data to the vertex chain the effect takes, and back, through the path-data library
// the renderer and the OpenFX bundle use; errors become Python's ValueError.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "smeartrace_engine.h"

namespace smeartrace::python {

// The path-data library's reading: every command of the SVG grammar, one subpath, a close
// adding the segment back to the start. Throws std::invalid_argument with the parser's message
// (it names the column of the fault).
std::vector<PF_PathVertex> ParsePathData(std::string_view data);

// "M x y C ..." (the library's writer) with one cubic per segment and the shortest decimals that a correctly rounded
// reader turns back into the same doubles (the renderer's parser may land one step off on a
// 17-digit number). Path data has no place for the first vertex's incoming handle nor the last one's
// outgoing handle, which an open path does not use; the parser puts them on their vertices.
std::string FormatPathData(std::span<const PF_PathVertex> vertices);

}  // namespace smeartrace::python
