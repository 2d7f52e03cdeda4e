// What a render tells about its frames as they finish: above the progress bar for a person at a
// terminal; one plain line per frame and a closing line when standard error is a log (a farm's,
// a script's); the same as JSON lines with --log-format json, for programs that read farm logs.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "terminal/progress_bar.h"

namespace smeartrace::cli {

enum class LogMode {
  kNone,      // --quiet: errors only
  kTerminal,  // the summary line of each file above the bar, as before a person's eyes
  kText,      // "frame 1001: out/f.1001.png: 64 x 48 RGBA 8-bit PNG, 12 KB, 0.05 s; path: m.svg"
  kJson,      // {"event":"frame","frame":1001,"output":...}
};

// A file written by the run.
struct WrittenFile {
  std::optional<int> frame;  // empty for a single image
  std::string output;
  double seconds = 0.0;      // from the start of the frame's read to the file in place
  std::string path;          // the path used, as PathTrack describes it
  bool field_preview = false;
};

// The run as a whole, for the closing line.
struct RunTally {
  size_t frames = 0;
  std::vector<int> written, failed;  // frame numbers in the run's order
  double seconds = 0.0;
  int exit_status = 0;
};

// The lines themselves, without their newline (also used by the tests).
std::string WrittenLine(const WrittenFile& file, LogMode mode);
std::string FailedLine(std::optional<int> frame, const std::string& input, const std::string& reason, LogMode mode);
std::string TallyLine(const RunTally& tally, LogMode mode);
// "1001-1012,1015": frames as a --frames list.
std::string FrameListText(const std::vector<int>& frames);

class FrameLog {
 public:
  FrameLog(LogMode mode, ProgressBar& bar);
  FrameLog(const FrameLog&) = delete;
  FrameLog& operator=(const FrameLog&) = delete;

  // Thread-safe.
  void Written(const WrittenFile& file);
  // A frame that failed while the others go on (always said, --quiet or not).
  void Failed(std::optional<int> frame, const std::string& input, const std::string& reason);
  // The closing line: on a log, not at a terminal (where the bar showed it) nor with --quiet.
  void Tally(const RunTally& tally);

 private:
  void Print(const std::string& line);

  LogMode mode_;
  ProgressBar& bar_;
};

}  // namespace smeartrace::cli
