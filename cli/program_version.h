// The program's name and version as it tells them (--version, and the "Software" attribute of
// every file it writes); the version is the project's, set once in the top CMakeLists.txt.
#pragma once

namespace smeartrace::cli {

inline constexpr const char* kProgramVersion = "smeartrace " SMEARTRACE_VERSION;

}  // namespace smeartrace::cli
