// Multiplied by NUM, then divided by DEN: whole-number factors of whole-pixel paths stay exact.
#include "path_downsample.h"

namespace smeartrace::cli {

std::vector<PF_PathVertex> DownsamplePath(std::span<const PF_PathVertex> path, PF_RationalScale downsample) {
  const double num = static_cast<double>(downsample.num);
  const double den = static_cast<double>(downsample.den);
  const auto scale = [&](double v) { return v * num / den; };
  std::vector<PF_PathVertex> scaled(path.begin(), path.end());
  for (PF_PathVertex& v : scaled) {
    v.x = scale(v.x), v.y = scale(v.y);
    v.tan_in_x = scale(v.tan_in_x), v.tan_in_y = scale(v.tan_in_y);
    v.tan_out_x = scale(v.tan_out_x), v.tan_out_y = scale(v.tan_out_y);
  }
  return scaled;
}

}  // namespace smeartrace::cli
