// The .json vertex reader: any bytes give finite vertices or the renderer's one-line error.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "cli_error.h"
#include "paths/json_vertices.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace smeartrace;
  try {
    const std::vector<PF_PathVertex> vertices =
        cli::ParseJsonVertices(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.json");
    for (const PF_PathVertex& v : vertices) {
      for (double c : {v.x, v.y, v.tan_in_x, v.tan_in_y, v.tan_out_x, v.tan_out_y})
        if (!std::isfinite(c)) std::abort();
    }
  } catch (const cli::CliError&) {
  }
  return 0;
}
