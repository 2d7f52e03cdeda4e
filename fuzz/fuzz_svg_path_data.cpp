// SVG path data as typed on the command line: any bytes either parse into vertices with finite
// coordinates or are refused with the renderer's one-line error.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "cli_error.h"
#include "paths/svg_path_data.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace smeartrace;
  try {
    const std::vector<PF_PathVertex> vertices =
        cli::ParseSvgPathData(std::string_view(reinterpret_cast<const char*>(data), size));
    for (const PF_PathVertex& v : vertices) {
      for (double c : {v.x, v.y, v.tan_in_x, v.tan_in_y, v.tan_out_x, v.tan_out_y})
        if (!std::isfinite(c)) std::abort();  // the parser promises finite coordinates
    }
  } catch (const cli::CliError&) {
  }
  return 0;
}
