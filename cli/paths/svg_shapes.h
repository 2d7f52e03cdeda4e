// SVG's basic shapes (<line>, <polyline>, <polygon>, <rect>, <circle>, <ellipse>) as the path
// each one draws, in its own user units: vector editors often save a stroke as one of these
// rather than as a <path>.
#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include "smeartrace_engine.h"

namespace smeartrace::cli {

// Whether `local_name` (without a namespace prefix) is one of the six basic shapes.
bool IsBasicShape(std::string_view local_name);

// The outline of the shape named `local_name`, its attributes read through `attribute` (null
// or empty when absent), as SVG draws it: a line from (x1, y1) to (x2, y2); a polyline through
// its points and a polygon closed back to its first; a rect from (x, y) clockwise on screen,
// closed, its corners rounded by rx and ry (one given stands for both, each held to half the
// side); a circle or ellipse from its rightmost point clockwise on screen, as four quarter arcs
// whose handles are 4/3 tan(pi/8) of the radius long, closed. Lengths are user units, px, or
// absolute units at 96 px to the inch. Throws CliError naming the attribute when one is
// malformed, a percentage or font-relative, or a size is negative.
std::vector<PF_PathVertex> BasicShapeVertices(std::string_view local_name,
                                              const std::function<const char*(const char*)>& attribute);

}  // namespace smeartrace::cli
