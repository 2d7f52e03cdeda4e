// Path data for Python: the path-data library's parser and writer, with its errors turned into
// the exception Python callers catch for a bad argument.
#include "path_data.h"

#include <stdexcept>
#include <vector>

#include "svg_path_data.h"

namespace smeartrace::python {

std::vector<PF_PathVertex> ParsePathData(std::string_view data) {
  try {
    return path_data::ParseSvgPathData(data);
  } catch (const path_data::PathDataError& e) {
    throw std::invalid_argument(e.what());
  }
}

std::string FormatPathData(std::span<const PF_PathVertex> vertices) {
  return path_data::WritePathData(vertices, false);
}

}  // namespace smeartrace::python
