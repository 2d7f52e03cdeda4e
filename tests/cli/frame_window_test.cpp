// Where a file's stored pixels lie in the frame the module is handed, from the windows its
// header gives, and the path moved with them.
#include <gtest/gtest.h>

#include "images/frame_window.h"

namespace smeartrace::cli {
namespace {

OIIO::ImageSpec Spec(int x, int y, int width, int height, int full_x, int full_y, int full_width, int full_height) {
  OIIO::ImageSpec spec(width, height, 4, OIIO::TypeDesc::HALF);
  spec.x = x, spec.y = y;
  spec.full_x = full_x, spec.full_y = full_y, spec.full_width = full_width, spec.full_height = full_height;
  return spec;
}

TEST(FrameWindow, TheCanvasHoldsBothWindows) {
  const struct {
    const char* name;
    OIIO::ImageSpec spec;
    const char* format;
    // canvas size, data corner on it, display corner on it, whole
    std::vector<int> expected;
    bool whole;
  } cases[] = {
      {"FullFrame", Spec(0, 0, 64, 48, 0, 0, 64, 48), "openexr", {64, 48, 0, 0, 0, 0}, true},
      {"Crop", Spec(400, 200, 1000, 600, 0, 0, 1920, 1080), "openexr", {1920, 1080, 400, 200, 0, 0}, false},
      {"CropOfAFrameNotAtTheOrigin", Spec(10, 5, 40, 30, -6, -4, 100, 80), "tiff", {100, 80, 16, 9, 0, 0}, false},
      {"Overscan", Spec(-12, -6, 124, 92, 0, 0, 100, 80), "openexr", {124, 92, 0, 0, 12, 6}, false},
      {"PartlyOutside", Spec(70, 60, 50, 30, 0, 0, 100, 80), "openexr", {120, 90, 70, 60, 0, 0}, false},
      // Both windows at one corner off the origin: path coordinates are the display window's
      // pixels, so nothing moves.
      {"BothWindowsOffTheOrigin", Spec(5, 7, 20, 10, 5, 7, 20, 10), "openexr", {20, 10, 0, 0, 0, 0}, true},
      {"NoDisplayWindow", Spec(3, 2, 20, 10, 0, 0, 0, 0), "tiff", {20, 10, 0, 0, 0, 0}, true},
      // A PNG offset places a picture on a page, not in a frame.
      {"PngOffset", Spec(3, 2, 8, 4, 0, 0, 8, 4), "png", {8, 4, 0, 0, 0, 0}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const FrameWindow w = WindowOf(c.spec, c.format);
    EXPECT_EQ(std::vector<int>({w.canvas_width, w.canvas_height, w.data_x, w.data_y, w.display_x, w.display_y}),
              c.expected);
    EXPECT_EQ(std::vector<int>({w.data_width, w.data_height}), std::vector<int>({c.spec.width, c.spec.height}));
    EXPECT_EQ(w.whole(), c.whole);
  }
}

TEST(FrameWindow, WindowsTooFarApartAreRefused) {
  EXPECT_THROW(WindowOf(Spec(-2'000'000'000, 0, 10, 10, 2'000'000'000, 0, 10, 10), "openexr"), std::exception);
}

// Stored pixels go to their place over transparent black and come back whole; the path moves by
// the display window's corner on the canvas, tangents with it.
TEST(FrameWindow, PlacedCutAndShifted) {
  const FrameWindow w = WindowOf(Spec(-2, 1, 3, 2, 0, 0, 4, 4), "openexr");  // canvas 6 x 4, display at (2, 0)
  preview::ArgbImage data(PixelDepth::kArgb8, 3, 2);
  for (size_t i = 0; i < data.pixels.size(); ++i) data.pixels[i] = static_cast<unsigned char>(i + 1);
  const preview::ArgbImage canvas = PlaceOnCanvas(data, w);
  ASSERT_EQ(std::vector<int>({canvas.width, canvas.height}), std::vector<int>({6, 4}));
  size_t stored = 0;
  for (unsigned char v : canvas.pixels) stored += v != 0;
  EXPECT_EQ(stored, data.pixels.size()) << "everything else is transparent black";
  EXPECT_EQ(canvas.row(1)[0], 1);  // the data window's first pixel at (0, 1) of the canvas
  EXPECT_EQ(CutToDataWindow(canvas, w).pixels, data.pixels);

  const PF_PathVertex path[] = {{1, 2, 0.5, 2, 3, 4}};
  const std::vector<PF_PathVertex> moved = PathOnCanvas(path, w);
  EXPECT_EQ(std::vector<double>({moved[0].x, moved[0].y, moved[0].tan_in_x, moved[0].tan_in_y, moved[0].tan_out_x,
                                 moved[0].tan_out_y}),
            std::vector<double>({3, 2, 2.5, 2, 5, 4}));
}

}  // namespace
}  // namespace smeartrace::cli
