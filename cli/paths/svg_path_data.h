// SVG path data ("M 10 10 C 40 0 80 60 120 40") to the mask-path vertex list the host hands the
// effect: one open chain of cubic segments whose handles are absolute positions.
#pragma once

#include <string_view>
#include <vector>

#include "smeartrace_engine.h"

namespace smeartrace::cli {

// Parses the whole SVG path grammar, absolute and relative commands alike. Lines, quadratic
// curves and elliptical arcs become cubic segments; a close command adds the straight segment
// back to the start when the path does not already end there; a move after the last segment,
// with none after it, draws nothing and is let be. Throws CliError naming the column of the
// fault (the bad number, else the command missing numbers, else the first character that does
// not parse), or when the data holds more than one subpath (segments after a second move).
// The result may hold fewer than two vertices (no segment); callers decide what that means.
std::vector<PF_PathVertex> ParseSvgPathData(std::string_view data);

}  // namespace smeartrace::cli
