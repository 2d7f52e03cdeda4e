// Parsing goes to the renderer's parser (SVG++ over Boost.Spirit); writing is a few lines of
// shortest round-trip decimals, as the OpenFX plug-in writes its path-data parameter.
#include "path_data.h"

#include <charconv>
#include <stdexcept>

#include "cli_error.h"
#include "svg_path_data.h"

namespace smeartrace::python {
namespace {

void AppendNumber(std::string& out, double value) {
  char text[32];
  // -0 is written as 0: the same point, and the text a person would write.
  const auto result = std::to_chars(text, text + sizeof text, value == 0.0 ? 0.0 : value);
  out.append(text, result.ptr);
}

void AppendPoint(std::string& out, double x, double y) {
  out += ' ';
  AppendNumber(out, x);
  out += ' ';
  AppendNumber(out, y);
}

}  // namespace

std::vector<PF_PathVertex> ParsePathData(std::string_view data) {
  try {
    return cli::ParseSvgPathData(data);
  } catch (const cli::CliError& e) {
    throw std::invalid_argument(e.what());
  }
}

std::string FormatPathData(std::span<const PF_PathVertex> vertices) {
  std::string out;
  if (vertices.empty()) return out;
  out += 'M';
  AppendPoint(out, vertices[0].x, vertices[0].y);
  for (size_t i = 1; i < vertices.size(); ++i) {
    out += " C";
    AppendPoint(out, vertices[i - 1].tan_out_x, vertices[i - 1].tan_out_y);
    AppendPoint(out, vertices[i].tan_in_x, vertices[i].tan_in_y);
    AppendPoint(out, vertices[i].x, vertices[i].y);
  }
  return out;
}

}  // namespace smeartrace::python
