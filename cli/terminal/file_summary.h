// The line a person at a terminal sees after each written file: what was written, how large,
// how long it took and which path made it.
#pragma once

#include <filesystem>
#include <string>

namespace smeartrace::cli {

// "640 x 360 RGBA 8-bit PNG" from the file's header, or empty when it cannot be read back.
std::string FileContents(const std::filesystem::path& output);

// "out.png: 640 x 360 RGBA 8-bit PNG, 412 KB, 0.87 s; NOTE", such as "path: mask.svg, id \"m\"",
// from the written file's own header, so it says what the file holds.
std::string FileSummary(const std::filesystem::path& output, double seconds, const std::string& note);

}  // namespace smeartrace::cli
