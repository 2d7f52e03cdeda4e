// The canvas is worked out in 64-bit numbers: windows come from file headers and may lie far
// apart; a canvas that does not fit the module's 32-bit sizes is refused by the image type.
#include "frame_window.h"

#include <algorithm>
#include <cstring>

#include "cli_error.h"

namespace smeartrace::cli {

FrameWindow WindowOf(const OIIO::ImageSpec& spec, const std::string& format) {
  // Only EXR and TIFF windows are honoured; other formats take the data window as the display
  // window.
  const bool framed = format == "openexr" || format == "tiff";
  const int64_t x = spec.x, y = spec.y, w = spec.width, h = spec.height;
  int64_t fx = spec.full_x, fy = spec.full_y, fw = spec.full_width, fh = spec.full_height;
  if (!framed) fx = x, fy = y, fw = w, fh = h;
  // A display window with no area also falls back to the data window.
  if (fw <= 0 || fh <= 0) fx = x, fy = y, fw = w, fh = h;

  // The canvas is the union of both windows: data at x -10, width 120 and display at 0, width 100
  // give left -10, right 110, canvas width 120, data_x 0, display_x 10.
  const int64_t left = std::min(x, fx), top = std::min(y, fy);
  const int64_t right = std::max(x + w, fx + fw), bottom = std::max(y + h, fy + fh);
  // Checked in 64 bits before narrowing, so windows far apart cannot wrap the 32-bit sizes.
  if (right - left > INT32_MAX || bottom - top > INT32_MAX) {
    throw CliError("the data and display windows are " + std::to_string(right - left) + " x " +
                   std::to_string(bottom - top) + " pixels apart, more than an image can hold");
  }
  FrameWindow window;
  window.canvas_width = static_cast<int32_t>(right - left);
  window.canvas_height = static_cast<int32_t>(bottom - top);
  window.data_x = static_cast<int32_t>(x - left);
  window.data_y = static_cast<int32_t>(y - top);
  window.data_width = static_cast<int32_t>(w);
  window.data_height = static_cast<int32_t>(h);
  window.display_x = static_cast<int32_t>(fx - left);
  window.display_y = static_cast<int32_t>(fy - top);
  window.display_width = static_cast<int32_t>(fw);
  window.display_height = static_cast<int32_t>(fh);
  return window;
}

preview::ArgbImage PlaceOnCanvas(const preview::ArgbImage& data, const FrameWindow& window) {
  preview::ArgbImage canvas(data.depth, window.canvas_width, window.canvas_height);  // zero: transparent black
  const size_t pixel = static_cast<size_t>(BytesPerPixel(data.depth));
  // Each data row is copied whole at its offset; `window` must come from WindowOf for an image of
  // this data size.
  for (int32_t y = 0; y < data.height; ++y) {
    std::memcpy(canvas.row(window.data_y + y) + static_cast<size_t>(window.data_x) * pixel, data.row(y),
                static_cast<size_t>(data.stride()));
  }
  return canvas;
}

// Reverses PlaceOnCanvas with the same window: only the data window's pixels come back, the rest
// of the canvas is dropped.
preview::ArgbImage CutToDataWindow(const preview::ArgbImage& canvas, const FrameWindow& window) {
  preview::ArgbImage data(canvas.depth, window.data_width, window.data_height);
  const size_t pixel = static_cast<size_t>(BytesPerPixel(canvas.depth));
  for (int32_t y = 0; y < data.height; ++y) {
    std::memcpy(data.row(y), canvas.row(window.data_y + y) + static_cast<size_t>(window.data_x) * pixel,
                static_cast<size_t>(data.stride()));
  }
  return data;
}

std::vector<PF_PathVertex> PathOnCanvas(std::span<const PF_PathVertex> path, const FrameWindow& window) {
  // The path is given relative to the display window, so every point and both tangent points move
  // by its canvas offset: with display_x 10, a vertex at x 5 becomes 15.
  const double dx = window.display_x, dy = window.display_y;
  std::vector<PF_PathVertex> moved(path.begin(), path.end());
  for (PF_PathVertex& v : moved) {
    v.x += dx, v.y += dy;
    v.tan_in_x += dx, v.tan_in_y += dy;
    v.tan_out_x += dx, v.tan_out_y += dy;
  }
  return moved;
}

}  // namespace smeartrace::cli
