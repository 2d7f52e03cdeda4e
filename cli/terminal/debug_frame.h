// The frame whose render runs on this thread, so that the module's debug lines (--verbose) say
// which frame they belong to when several frames render at once.
#pragma once

#include <optional>

namespace smeartrace::cli {

// Set by the render's workers around each module call of a sequence; empty for a single image.
inline thread_local std::optional<int> t_debug_frame;

}  // namespace smeartrace::cli
