// Arrays are taken through numpy as float64 (any real dtype and any strides convert), so the
// vertices are the doubles the caller's numbers stand for, as a JSON vertex file gives them.
#include "path_argument.h"

#include <cmath>
#include <stdexcept>
#include <string>

#include <pybind11/numpy.h>

#include "path_data.h"

namespace py = pybind11;

namespace smeartrace::python {

std::vector<PF_PathVertex> VerticesOfArray(const py::handle& path) {
  // Complex, object, text and boolean arrays do not become vertices, even where numpy would cast them.
  const char* const kWhat = "path takes SVG path data (a str) or an N x 6 or N x 2 array of numbers";
  const py::array given = py::array::ensure(path);  // null, the error cleared, when numpy cannot
  if (!given) throw py::type_error(kWhat);
  const char kind = given.dtype().kind();
  if (kind != 'f' && kind != 'i' && kind != 'u') throw py::type_error(kWhat);
  const auto numbers = py::array_t<double, py::array::c_style | py::array::forcecast>::ensure(given);
  if (!numbers) throw py::type_error(kWhat);
  if (numbers.ndim() != 2 || (numbers.shape(1) != 6 && numbers.shape(1) != 2)) {
    std::string shape;
    for (py::ssize_t i = 0; i < numbers.ndim(); ++i) shape += (i ? " x " : "") + std::to_string(numbers.shape(i));
    throw py::value_error("a path array is N x 6 (vertices with absolute handles) or N x 2 (corner points), not " +
                          (numbers.ndim() == 0 ? std::string("a single number") : shape));
  }
  const auto rows = static_cast<size_t>(numbers.shape(0));
  const bool corners = numbers.shape(1) == 2;
  const double* p = numbers.data();
  std::vector<PF_PathVertex> vertices(rows);
  for (size_t i = 0; i < rows; ++i) {
    PF_PathVertex& v = vertices[i];
    if (corners) {
      v = {p[2 * i], p[2 * i + 1], p[2 * i], p[2 * i + 1], p[2 * i], p[2 * i + 1]};
    } else {
      const double* r = p + 6 * i;
      v = {r[0], r[1], r[2], r[3], r[4], r[5]};
    }
  }
  return vertices;
}

std::vector<PF_PathVertex> PathVertices(const py::handle& path, uint64_t max_vertices) {
  std::vector<PF_PathVertex> vertices;
  if (PyUnicode_Check(path.ptr())) {
    try {
      vertices = ParsePathData(path.cast<std::string>());
    } catch (const std::invalid_argument& e) {
      throw py::value_error(e.what());
    }
  } else {
    vertices = VerticesOfArray(path);
    for (size_t i = 0; i < vertices.size(); ++i) {
      const PF_PathVertex& v = vertices[i];
      for (double c : {v.x, v.y, v.tan_in_x, v.tan_in_y, v.tan_out_x, v.tan_out_y}) {
        if (!std::isfinite(c)) throw py::value_error("path vertex " + std::to_string(i) + " holds a number that is not finite");
      }
    }
  }
  // The renderer's words for the same two faults.
  if (vertices.size() < 2) throw py::value_error("the path has no segment: it needs a start point and at least one more");
  if (vertices.size() > max_vertices) {
    throw py::value_error("the path has " + std::to_string(vertices.size()) + " vertices, more than the limit of " +
                          std::to_string(max_vertices) + " (raise it with max_path_vertices=)");
  }
  return vertices;
}

py::object VertexArray(const std::vector<PF_PathVertex>& vertices) {
  py::array_t<double> array({static_cast<py::ssize_t>(vertices.size()), py::ssize_t{6}});
  double* out = array.mutable_data();
  for (const PF_PathVertex& v : vertices) {
    for (double c : {v.x, v.y, v.tan_in_x, v.tan_in_y, v.tan_out_x, v.tan_out_y}) *out++ = c;
  }
  return array;
}

}  // namespace smeartrace::python
