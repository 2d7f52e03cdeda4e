// Warnings for a path that will not do what its user most likely meant: one of zero length
// leaves the picture unchanged, one wholly off the image is usually drawn in other coordinates
// than the image's pixels, and one wholly within 0 to 1 on a larger image most likely in
// coordinates normalised to the image's size; one of very many samples makes the render slow.
// None stops the render.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "smeartrace_engine.h"

namespace smeartrace::cli {

// The warnings for rendering `vertices` over a `width` x `height` image with `settings`, one
// line each without a prefix; empty when the path is fine. Zero length is what the engine's
// own tessellation says (no sample at all); "outside" means no point of any segment falls on
// a pixel, pixel (x, y) covering the points within half a pixel of (x, y) (not said of a path
// of zero length); "normalised" means every vertex and handle lies within 0 to 1 on an image
// larger than 2 x 2.
std::vector<std::string> PathWarnings(std::span<const PF_PathVertex> vertices, int32_t width, int32_t height,
                                      const BlurSettings& settings);

// The warnings of a render, gathered from the frames as they are read (on any thread) and
// printed once each at the end, with the frames they concern when there are several.
class PathWarningLog {
 public:
  // Notes the warnings for a frame: its path and controls (both may change from frame to
  // frame) over an image of this size.
  void Check(int frame, std::span<const PF_PathVertex> vertices, const BlurSettings& settings, int32_t width,
             int32_t height);
  // "smeartrace: warning: ..." on standard error, one line per warning; for a sequence of
  // `frame_count` frames each names how many frames it concerns and the first of them.
  void Print(size_t frame_count) const;

 private:
  mutable std::mutex mutex_;
  std::map<std::string, std::vector<int>> frames_;  // per warning, the frames it concerns
};

}  // namespace smeartrace::cli
