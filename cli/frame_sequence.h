// Frame sequences: printf-style file patterns ("in/f.%04d.png") and frame lists ("1-240").
#pragma once

#include <string>
#include <vector>

namespace smeartrace::cli {

// True when `pattern` holds a frame-number conversion (%d or %0Nd).
bool HasFramePattern(const std::string& pattern);

// `pattern` with every frame-number conversion replaced by `frame` and every %% by %.
// Throws CliError (usage) for any other % conversion.
std::string FormatFrame(const std::string& pattern, int frame);

// "7", "1-240", "1-10,20,30-31": the frames in the order given. Throws CliError (usage) for
// malformed text, a descending range or a negative frame.
std::vector<int> ParseFrameList(const std::string& text);

}  // namespace smeartrace::cli
