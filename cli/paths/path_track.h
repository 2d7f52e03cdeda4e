// The mask path of every frame of a render: one path for all of them, or, when --path holds a
// frame pattern, the path it names at each frame (an .svg or .json file per frame, a file of SVG
// path data per frame, or path data with the frame number written into it).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "paths/path_argument.h"
#include "resource_limits.h"
#include "smeartrace_engine.h"

namespace smeartrace::cli {

class PathTrack {
 public:
  // Reads the path of each of `frames` (all of them before returning, so a bad path at the last
  // frame stops the run before the first is rendered). Each path is read as LoadPath reads
  // it. Throws CliError; a message about one frame of a pattern names the frame.
  static PathTrack Load(const std::string& argument, const std::optional<std::string>& svg_id,
                        const std::vector<int>& frames, uint64_t max_vertices = ResourceLimits{}.max_path_vertices);

  // Whether the argument was a frame pattern (one that does not name an existing file as
  // written) and frames were given.
  bool animated() const { return animated_; }

  // The path at `frame`: that frame's own, else the one of the nearest earlier frame read, else
  // the first (a path held outside the frames read, as a host holds a mask's shape).
  std::span<const PF_PathVertex> At(int frame) const { return Source(frame).vertices; }
  // Which path that is, for the renderer's report (see PathSource).
  const std::string& Description(int frame) const { return Source(frame).description; }

 private:
  const PathSource& Source(int frame) const;

  bool animated_ = false;
  std::vector<std::pair<int, PathSource>> paths_;  // ascending frames
};

}  // namespace smeartrace::cli
