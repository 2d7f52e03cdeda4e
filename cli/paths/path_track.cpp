// A frame pattern is expanded first and the result is then read as any --path argument is, so a
// per-frame path behaves exactly as the same path given for a single image.
#include "path_track.h"

#include <algorithm>

#include "cli_error.h"
#include "files/frame_sequence.h"
#include "paths/path_argument.h"

namespace smeartrace::cli {
PathTrack PathTrack::Load(const std::string& argument, const std::optional<std::string>& svg_id,
                          const std::vector<int>& frames, uint64_t max_vertices) {
  PathTrack track;
  track.animated_ = !frames.empty() && IsFramePattern(argument);
  if (!track.animated_) {
    track.paths_.emplace_back(0, LoadPath(argument, svg_id, max_vertices));
    return track;
  }
  std::vector<int> sorted = frames;
  std::sort(sorted.begin(), sorted.end());
  sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
  for (int frame : sorted) {
    try {
      track.paths_.emplace_back(frame, LoadPath(FormatFrame(argument, frame), svg_id, max_vertices));
    } catch (const CliError& e) {
      throw CliError("frame " + std::to_string(frame) + ": " + e.what(), e.exit_status());
    }
  }
  return track;
}

const PathSource& PathTrack::Source(int frame) const {
  auto after = std::upper_bound(paths_.begin(), paths_.end(), frame,
                                [](int f, const auto& entry) { return f < entry.first; });
  return after == paths_.begin() ? paths_.front().second : std::prev(after)->second;
}

}  // namespace smeartrace::cli
