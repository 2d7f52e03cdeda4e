// SVG path data ("M 10 10 C 40 0 80 60 120 40") and the mask-path vertex list the host hands the
// effect (one open chain of cubic segments whose handles are absolute positions), both ways. The
// one reader and writer of path data for the renderer, the OpenFX bundle and the fuzz targets.
#pragma once

#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "smeartrace_engine.h"  // PF_PathVertex, the vertex record

namespace smeartrace::path_data {

// Path data that cannot become a mask path; what() is one line for the user, naming the column
// of the fault where there is one.
class PathDataError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Parses the whole SVG path grammar, absolute and relative commands alike. Lines, quadratic
// curves and elliptical arcs become cubic segments; a close command adds the straight segment
// back to the start when the path does not already end there; a move after the last segment,
// with none after it, draws nothing and is let be. Throws PathDataError naming the column of the
// fault (the bad number, else the command missing numbers, else the first character that does
// not parse), or when the data holds more than one subpath (segments after a second move).
// The result may hold fewer than two vertices (no segment); callers decide what that means.
std::vector<PF_PathVertex> ParseSvgPathData(std::string_view data);

// SVG path data for a vertex chain: "M x y", one "C" per segment (the out handle of the vertex
// it leaves, the in handle and point of the one it reaches), and for a closed chain of two or
// more vertices a last segment back to the first vertex and " Z". Numbers are the shortest
// decimal text that reads back as the same double (negative zero written as 0). Empty for no
// vertices. ParseSvgPathData gives the same vertices back, a closed chain with its first vertex
// repeated at the end, as the same doubles for most coordinates: the grammar's number reading
// is not correctly rounded for every text (123456789.12345679 and 5e200 come back one unit in
// the last place off). Not in the WebAssembly build (its C++ library lacks floating-point
// std::to_chars).
std::string WritePathData(std::span<const PF_PathVertex> vertices, bool closed);

}  // namespace smeartrace::path_data
