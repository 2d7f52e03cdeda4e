// The per-pixel pass, written once over a pixel adapter: every output pixel is either the
// weighted, alpha-aware average of its samples along the field's direction, or a bit-exact
// copy of the input pixel.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "blur_kernel.h"
#include "direction_field.h"
#include "pixel_adapters.h"
#include "render_progress.h"
#include "smeartrace_engine.h"

namespace smeartrace {

// Samples one planned pixel along its step vector and writes the result; false when nothing
// usable was gathered (the caller then copies the input pixel through).
template <typename Adapter>
bool BlurPixel(const ImageView& input, const BlurSettings& settings, const PixelPlan& plan, int32_t x, int32_t y,
               int32_t width, int32_t height, uint8_t* out_pixel) {
  const SamplePositions position(plan.n, settings);
  SampleSums sums;
  for (int32_t i = 0; i < plan.n; ++i) {
    const float pos = position(i);
    const int32_t sx = SampleCoordinate(plan.vx, pos, x, width - 1);
    const int32_t sy = SampleCoordinate(plan.vy, pos, y, height - 1);
    const float w = TaperWeight(pos, settings.taper);
    const Argb p = Adapter::Read(input.row(sy) + static_cast<ptrdiff_t>(sx) * Adapter::kBytes);
    AccumulateSample<Adapter>(sums, p, w, settings.ignore_alpha);
  }
  return FinishPixel<Adapter>(sums, settings.ignore_alpha, out_pixel);
}

// Blurs rows [row_begin, row_end) of the output, pixel after pixel, making the row reports due
// before each row when `progress` is set, and stopping before a row once it says stop.
template <typename Adapter>
void BlurRows(const DirectionField& field, const ImageView& input, const ImageView& output,
              const BlurSettings& settings, const BlurConstants& constants, int32_t row_begin, int32_t row_end,
              RenderProgress* progress) {
  const int32_t width = output.width;
  const int32_t height = output.height;
  for (int32_t y = row_begin; y < row_end; ++y) {
    if (progress) {
      progress->RowsBefore(y);
      if (progress->stopped()) return;
    }
    const FieldDirection* dir = field.dir_row(y);
    const float* u = field.u_row(y);
    const uint8_t* in_row = input.row(y);
    uint8_t* out_row = output.row(y);
    for (int32_t x = 0; x < width; ++x) {
      uint8_t* out_pixel = out_row + static_cast<ptrdiff_t>(x) * Adapter::kBytes;
      PixelPlan plan;
      const bool written = PlanPixel(constants, dir[x].dir_x, dir[x].dir_y, u[x], plan) &&
                           BlurPixel<Adapter>(input, settings, plan, x, y, width, height, out_pixel);
      if (!written) std::memcpy(out_pixel, in_row + static_cast<ptrdiff_t>(x) * Adapter::kBytes, Adapter::kBytes);
    }
  }
}

}  // namespace smeartrace
