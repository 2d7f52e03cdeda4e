// One render case seen from both sides: the bundle's instance given the case's parameters through
// the test host, and the module's render of the same pixels, path and controls through the
// recording host, mapped into the bundle's image layout. Shared by the native tests and the
// Windows program run under Wine.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host_values.h"
#include "ofx_test_host.h"

namespace smeartrace::ofx_host {

// The effect's controls with the module's defaults.
struct Controls {
  double blur_amount = 100, start_blur = 100, end_blur = 100, start_fall_off = 0, end_fall_off = 100;
  double smoothness = 0.5, taper = 10;
  int samples = 16;
  bool dynamic_sampling = true, reverse = false, bidirectional = false, ignore_alpha = false;
  bool keep_hidden_colour = false;  // the bundle's own switch; the module has none
};

// A path vertex and its two handles, absolute canonical positions.
struct Vertex {
  double x, y, in_x, in_y, out_x, out_y;
};

struct RenderCase {
  std::string name;
  Depth depth = Depth::kByte;
  OfxRectI bounds{0, 0, 24, 16};  // the source's and output's pixel bounds at this render scale
  int scale_num = 1, scale_den = 1;  // the render scale as a fraction, the same on both axes
  bool premultiplied = false;
  int row_padding = 0;
  bool negative_row_bytes = false;
  Controls controls;
  std::vector<Vertex> path;  // canonical
  bool closed = false;
  uint32_t seed = 1;
  double time = 0;
  const char* context = kContextFilter;
};

// The names of a vertex's three parameters ("vertex_07", "vertex_07_in", "vertex_07_out").
std::string VertexName(int index, const char* suffix = "");

// Sets an instance's controls and path the way a user would, with an instanceChanged for each.
void SetControlsAndPath(OfxTestHost& host, Effect* instance, const Controls& controls,
                        const std::vector<Vertex>& path, bool closed);

// The source image of a case: the case's depth, bounds, layout and pattern.
std::shared_ptr<Image> MakeSource(const RenderCase& c);

// The canonical region of definition of an image of `bounds` at render scale s (PAR 1).
OfxRectD CanonicalRod(const OfxRectI& bounds, double s);

// What the bundle's Output must hold for the case: the module's render of the same pixels (rows
// from the top, ARGB) with the path mapped into its layer and the controls given as they are,
// at the downsample factor scale_num/scale_den, mapped back to rows bottom-up RGBA. Premultiplied
// sources are unpremultiplied before and premultiplied after. Unless `controls` keep hidden
// colour, the renderer's rule applies: colour under alpha 0 reaches the module as 0, and a pixel
// so changed that the module leaves as it got it comes back as the source held it. `controls` may differ from the
// case's (keyframed values at the case's time). Fewer than two vertices or Blur Amount 0 give the
// source unchanged.
std::vector<unsigned char> ModuleRender(EffectMainProc effect_main, const RenderCase& c, const Image& source,
                                        const Controls& controls, const std::vector<Vertex>& path);

// Renders the case through a new instance (in the case's context) of the loaded bundle: the Output's pixels,
// bottom row first, or an empty vector with `error` set. `adjust` may change parameters (keys)
// after the case's own values are set.
std::vector<unsigned char> BundleRender(OfxTestHost& host, const RenderCase& c, const Image& source,
                                        std::string& error, const std::function<void(Effect*)>& adjust = {});

}  // namespace smeartrace::ofx_host
