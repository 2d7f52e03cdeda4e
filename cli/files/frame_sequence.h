// Frame sequences: file patterns ("in/f.%04d.png", "in/f.####.png", "in/f.#.png", "in/f.@@@.png",
// "in/f.$F4.png") and frame lists ("1-240", "1001-1100x4, 1200").
#pragma once

#include <string>
#include <vector>

namespace smeartrace::cli {

// True when `pattern` holds a frame number: %d or %0Nd as in printf, a run of # and @ (one
// digit each: "####" is four digits; a lone # stands for four digits), or $F with an optional
// digit count ("$F4" is four digits, "$F" none). A negative frame is written with its minus sign
// before the padded digits, as printf does ("-005" for -5 in four).
bool HasFramePattern(const std::string& pattern);

// True when `name` is to be read as a frame pattern: it holds a frame number and nothing of that
// very name exists. A name that exists as written is one file, whatever characters it holds; a
// name the file system cannot even look up (long SVG path data) is no file.
bool IsFramePattern(const std::string& name);

// `pattern` with every frame-number conversion replaced by `frame` and every %% by %.
// Throws CliError (usage) for any other % conversion.
std::string FormatFrame(const std::string& pattern, int frame);

// What `pattern` reads as, for messages: "read as f.%04d.png: frame numbers of 4 digits, such as
// f.0001.png" (the printf form only when it differs from the pattern as written).
std::string DescribeFramePattern(const std::string& pattern);

// The frames whose files exist for `pattern`, ascending: the numbers that, formatted into the
// pattern, name a file in its folder. Throws CliError when none match or the folder cannot be
// listed, and a usage CliError when the frame number is in a folder name.
std::vector<int> FramesOnDisk(const std::string& pattern);

// "7", "1-240", "1-10, 20,30-31", "1001-1100x4" (every 4th frame from 1001, up to 1100 at most),
// "-10--1" (negative frames): the frames in the order given; spaces may follow commas. Throws
// CliError (usage) for malformed text, a descending range or a step below 1.
std::vector<int> ParseFrameList(const std::string& text);

}  // namespace smeartrace::cli
