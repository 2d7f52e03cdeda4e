// Where a file's stored pixels lie in its frame: the data window (what the file stores) and the
// display window (the frame a compositor shows, whose corner is the path's origin), and the
// rectangle the module is handed so that a cropped or overscanned file renders as its full frame.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include <OpenImageIO/imageio.h>

#include "argb_image.h"
#include "host_api.h"

namespace smeartrace::cli {

// The module is handed the smallest rectangle holding both windows (the canvas): the stored
// pixels in their place and transparent black around them, as the full frame holds them where
// nothing was stored. The smear reads pixels far along the path, and the engine clamps its
// samples at the image's edge and sizes its path steps by the image's area, so only the whole
// frame makes a crop render like the same region of the full-frame render.
struct FrameWindow {
  int32_t canvas_width = 0, canvas_height = 0;
  int32_t data_x = 0, data_y = 0;  // the data window's corner on the canvas
  int32_t data_width = 0, data_height = 0;
  int32_t display_x = 0, display_y = 0;  // the display window's corner on the canvas
  int32_t display_width = 0, display_height = 0;

  // The data window is the canvas and the display window's corner is its corner: nothing to
  // place, cut or shift.
  bool whole() const {
    return data_x == 0 && data_y == 0 && data_width == canvas_width && data_height == canvas_height &&
           display_x == 0 && display_y == 0;
  }
  uint64_t canvas_pixels() const { return uint64_t(uint32_t(canvas_width)) * uint64_t(uint32_t(canvas_height)); }
};

// The windows of `spec` as OpenImageIO reports them (x, y, width, height; full_x, full_y,
// full_width, full_height). Only OpenEXR and TIFF files place their pixels in a frame; any
// other format's pixels are their own frame (a PNG offset positions a picture on a page).
// A missing display window (a zero size) is the data window.
FrameWindow WindowOf(const OIIO::ImageSpec& spec, const std::string& format);

// The stored pixels placed on the canvas over transparent black.
preview::ArgbImage PlaceOnCanvas(const preview::ArgbImage& data, const FrameWindow& window);

// The data window's part of a canvas.
preview::ArgbImage CutToDataWindow(const preview::ArgbImage& canvas, const FrameWindow& window);

// A path in display window pixels moved into canvas pixels (an exact whole-pixel shift).
std::vector<PF_PathVertex> PathOnCanvas(std::span<const PF_PathVertex> path, const FrameWindow& window);

}  // namespace smeartrace::cli
