// The render cases both the native tests and the Windows program under Wine compare with the
// module: every depth at scale 1 and 1/2, premultiplied, offset bounds with padded rows, negative
// row bytes, the General context and the controls' less common settings, on one S-shaped path.
#pragma once

#include <string>
#include <vector>

#include "bundle_renders.h"

namespace smeartrace::ofx_host {

// An S-shaped open path inside a 24 x 16 frame at scale 1, canonical coordinates.
inline std::vector<Vertex> SPath() {
  return {
      {3, 12, 3, 12, 11, 16},
      {12, 8, 8, 4, 16, 12},
      {21, 3, 18, 0, 21, 3},
  };
}

inline std::vector<RenderCase> RenderCases() {
  std::vector<RenderCase> cases;
  const Depth depths[] = {Depth::kByte, Depth::kShort, Depth::kFloat};
  for (Depth depth : depths) {
    const std::string d = depth == Depth::kByte ? "Byte" : depth == Depth::kShort ? "Short" : "Float";
    RenderCase base;
    base.depth = depth;
    base.path = SPath();
    base.controls.blur_amount = 2;
    base.controls.samples = 24;

    RenderCase c = base;
    c.name = d + ", scale 1";
    cases.push_back(c);

    c = base;
    c.name = d + ", scale 1/2";
    c.scale_num = 1, c.scale_den = 2;
    c.bounds = {0, 0, 12, 8};
    cases.push_back(c);

    c = base;
    c.name = d + ", premultiplied";
    c.premultiplied = true;
    c.seed = 3;
    cases.push_back(c);

    c = base;
    c.name = d + ", bounds from (5, 7), padded rows";
    c.bounds = {5, 7, 29, 23};
    for (Vertex& v : c.path) v.x += 5, v.in_x += 5, v.out_x += 5, v.y += 7, v.in_y += 7, v.out_y += 7;
    c.row_padding = 12;
    cases.push_back(c);

    c = base;
    c.name = d + ", negative row bytes, scale 1/2, origin (-4, 3)";
    c.negative_row_bytes = true;
    c.scale_num = 1, c.scale_den = 2;
    c.bounds = {-4, 3, 8, 11};
    for (Vertex& v : c.path) v.x -= 8, v.in_x -= 8, v.out_x -= 8, v.y += 6, v.in_y += 6, v.out_y += 6;
    cases.push_back(c);
  }
  RenderCase c;
  c.path = SPath();
  c.name = "closed path, reverse, bidirectional, taper 0";
  c.closed = true;
  c.controls.blur_amount = 3, c.controls.reverse = true, c.controls.bidirectional = true, c.controls.taper = 0;
  cases.push_back(c);
  c = RenderCase{};
  c.path = SPath();
  c.name = "ramps, fall-offs, smoothness 0, fixed samples, ignore alpha";
  c.depth = Depth::kFloat;
  c.controls = {4, 20, 80, 10, 60, 0, 10, 5, false, false, false, true};
  cases.push_back(c);
  c = RenderCase{};
  c.path = SPath();
  c.name = "General context";
  c.context = kContextGeneral;
  c.controls.blur_amount = 2;
  cases.push_back(c);
  c = RenderCase{};
  c.path = SPath();
  c.name = "default controls";
  c.depth = Depth::kShort;
  cases.push_back(c);
  return cases;
}

}  // namespace smeartrace::ofx_host
