// The path a Python caller gives: SVG path data (a str), an N x 6 array of vertices with
// absolute handles (x, y, in_x, in_y, out_x, out_y), or an N x 2 array of corner points.
#pragma once

#include <cstdint>
#include <vector>

#include <pybind11/pybind11.h>

#include "smeartrace_engine.h"

namespace smeartrace::python {

// The vertex chain, checked as the renderer checks its --path: at least one segment, at most
// `max_vertices` vertices, every coordinate finite. Raises TypeError for anything that is not one
// of the three forms and ValueError for a form that breaks a rule.
std::vector<PF_PathVertex> PathVertices(const pybind11::handle& path, uint64_t max_vertices);

// The vertex chain of an N x 6 or N x 2 array, unchecked but for its shape and numbers.
std::vector<PF_PathVertex> VerticesOfArray(const pybind11::handle& array);

// An N x 6 float64 array of the chain.
pybind11::object VertexArray(const std::vector<PF_PathVertex>& vertices);

}  // namespace smeartrace::python
