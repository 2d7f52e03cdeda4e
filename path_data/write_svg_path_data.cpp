// Vertices to SVG path data: one cubic per segment, numbers as std::to_chars writes them
// (shortest round trip), so the text reads back as the very same doubles.
#include <charconv>

#include "svg_path_data.h"

namespace smeartrace::path_data {
namespace {

void Append(std::string& out, double value) {
  char text[32];
  const auto result = std::to_chars(text, text + sizeof text, value == 0.0 ? 0.0 : value);
  out.append(text, result.ptr);
}

}  // namespace

std::string WritePathData(std::span<const PF_PathVertex> vertices, bool closed) {
  std::string out;
  if (vertices.empty()) return out;
  const auto point = [&](double x, double y) {
    Append(out, x);
    out += ' ';
    Append(out, y);
  };
  out += "M ";
  point(vertices[0].x, vertices[0].y);
  const size_t count = vertices.size();
  const size_t segments = closed && count >= 2 ? count : count - 1;
  for (size_t i = 0; i < segments; ++i) {
    const PF_PathVertex& from = vertices[i];
    const PF_PathVertex& to = vertices[(i + 1) % count];
    out += " C ";
    point(from.tan_out_x, from.tan_out_y);
    out += ' ';
    point(to.tan_in_x, to.tan_in_y);
    out += ' ';
    point(to.x, to.y);
  }
  if (closed && count >= 2) out += " Z";
  return out;
}

}  // namespace smeartrace::path_data
