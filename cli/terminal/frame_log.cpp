// Each line is written whole with one call, so lines of frames finishing at once never mix, to
// standard error as it was when the run began.
// The JSON lines carry the numbers a parser needs (bytes, seconds) rather than the rounded text.
#include "frame_log.h"

#include <cstdio>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "files/frame_ranges.h"
#include "terminal/file_summary.h"
#include "standard_error.h"

namespace smeartrace::cli {

// Every frame is passed to WriteFrameRanges (the predicate accepts each index), and the pieces it
// hands back are appended in the order given.
std::string FrameListText(const std::vector<int>& frames) {
  std::string text;
  WriteFrameRanges(
      frames.data(), frames.size(), [](size_t) { return true; },
      [&](const char* piece, size_t length) { text.append(piece, length); });
  return text;
}

// The terminal and text modes share FileSummary's line; only kText puts "frame N: " before it, and
// only for a sequence, because at a terminal the line sits above a bar that already counts frames.
std::string WrittenLine(const WrittenFile& file, LogMode mode) {
  const std::string note = (file.field_preview ? "direction field of path: " : "path: ") + file.path;
  if (mode != LogMode::kJson) {
    const std::string line = FileSummary(file.output, file.seconds, note);
    return file.frame && mode == LogMode::kText ? "frame " + std::to_string(*file.frame) + ": " + line : line;
  }
  // ordered_json keeps the keys in the order they are set, so every event starts with "event". The
  // replace handler turns invalid UTF-8 in a path into U+FFFD instead of letting dump throw.
  nlohmann::ordered_json json;
  json["event"] = file.field_preview ? "field_preview" : "frame";
  if (file.frame) json["frame"] = *file.frame;
  json["output"] = file.output;
  json["contents"] = FileContents(file.output);
  std::error_code error;
  const uintmax_t bytes = std::filesystem::file_size(file.output, error);
  // When the size cannot be read, "bytes" is still present, as null, so a parser finds the same
  // keys on every frame line.
  json["bytes"] = error ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(bytes);
  json["seconds"] = file.seconds;
  json["path"] = file.path;
  return json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// The text form leaves out `input`; only the JSON line carries it.
std::string FailedLine(std::optional<int> frame, const std::string& input, const std::string& reason, LogMode mode) {
  if (mode != LogMode::kJson) {
    return "smeartrace: error: " + (frame ? "frame " + std::to_string(*frame) + ": " : std::string()) + reason;
  }
  nlohmann::ordered_json json;
  json["event"] = "failed";
  if (frame) json["frame"] = *frame;
  json["input"] = input;
  json["reason"] = reason;
  return json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// "written" is a count, while "failed" is the frame list as text.
std::string TallyLine(const RunTally& tally, LogMode mode) {
  if (mode == LogMode::kJson) {
    nlohmann::ordered_json json;
    json["event"] = "summary";
    json["frames"] = tally.frames;
    json["written"] = tally.written.size();
    json["failed"] = FrameListText(tally.failed);
    json["seconds"] = tally.seconds;
    json["exit_status"] = tally.exit_status;
    return json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  }
  char seconds[32];
  std::snprintf(seconds, sizeof seconds, "%.2f s", tally.seconds);
  // The plural follows the run's frame count rather than the written count, e.g. "10 of 12
  // frames".
  const std::string frames = tally.frames == 1 ? " frame" : " frames";
  if (tally.failed.empty()) {
    return "smeartrace: " + std::to_string(tally.written.size()) + frames + " written in " + seconds;
  }
  return "smeartrace: " + std::to_string(tally.written.size()) + " of " + std::to_string(tally.frames) + frames +
         " written in " + seconds + "; failed: " + FrameListText(tally.failed);
}

FrameLog::FrameLog(LogMode mode, ProgressBar& bar) : mode_(mode), bar_(bar) {}

// At a terminal the line goes through the bar, which clears itself and redraws below it. Otherwise
// the line and its newline go out in one write.
void FrameLog::Print(const std::string& line) {
  if (mode_ == LogMode::kTerminal) {
    bar_.PrintAbove(line);
    return;
  }
  WriteStandardError(line + "\n");
}

void FrameLog::Written(const WrittenFile& file) {
  if (mode_ != LogMode::kNone) Print(WrittenLine(file, mode_));
}

void FrameLog::Failed(std::optional<int> frame, const std::string& input, const std::string& reason) {
  // A failure is printed in every mode, --quiet included. Terminal and none modes use the text
  // form, but Print still routes the line by mode_.
  Print(FailedLine(frame, input, reason, mode_ == LogMode::kJson ? LogMode::kJson : LogMode::kText));
}

void FrameLog::Tally(const RunTally& tally) {
  // Terminal and none modes print no closing line.
  if (mode_ == LogMode::kText || mode_ == LogMode::kJson) Print(TallyLine(tally, mode_));
}

}  // namespace smeartrace::cli
