// SVG path data as typed on the command line or into the OpenFX plug-in's "Path data": any bytes
// either parse into vertices with finite coordinates or are refused with the renderer's one-line
// error; what parses survives the plug-in's trip to its vertex parameters and back into data
// through the path-data library's writer.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "path_mapping.h"
#include "svg_path_data.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  namespace ofx = smeartrace::ofx;
  namespace path_data = smeartrace::path_data;
  using Vertex = smeartrace::PF_PathVertex;
  std::vector<Vertex> vertices;
  try {
    vertices = path_data::ParseSvgPathData(std::string_view(reinterpret_cast<const char*>(data), size));
  } catch (const path_data::PathDataError&) {
    return 0;
  }
  for (const Vertex& v : vertices) {
    for (double c : {v.x, v.y, v.tan_in_x, v.tan_in_y, v.tan_out_x, v.tan_out_y})
      if (!std::isfinite(c)) std::abort();  // the parser promises finite coordinates
  }
  if (vertices.size() < 2) return 0;

  // As the plug-in's buttons do it: into canonical vertices over a 1920 x 1080 source, out again.
  ofx::PixelGrid grid;
  grid.top = 1080;
  const ofx::CanonicalPath path = ofx::FromLayerPixels(vertices, grid);
  if (!ofx::IsFinite(path)) return 0;  // refused with a message
  ofx::CanonicalPath open = path;
  open.closed = false;
  const std::string written = path_data::WritePathData(ofx::ToLayerPixels(open, grid), path.closed);
  try {
    const std::vector<Vertex> again = path_data::ParseSvgPathData(written);
    // A closed path comes back with its first vertex repeated at the end.
    if (again.size() != path.vertices.size() + (path.closed ? 1 : 0)) std::abort();
  } catch (const path_data::PathDataError&) {
    std::abort();  // the plug-in's own data must always read back
  }
  return 0;
}
