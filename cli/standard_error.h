// Standard error as the program found it, the one way the renderer speaks there. While a PNG is
// read, descriptor 2 points at /dev/null (libpng's own messages; see images/image_file.cpp); what
// the renderer says goes to a copy of the descriptor made before any read, so that no line of a
// frame rendering, failing or being logged on another thread is lost to a read.
#pragma once

#include <string_view>

namespace smeartrace::cli {

// The copy of standard error (made on the first call; the PNG reader makes the first call before
// it redirects anything). Plain descriptor: the interrupt handler writes to it with write(2).
int StandardErrorDescriptor() noexcept;

// Writes `text` whole; writes from several threads do not mix. A standard error gone away loses
// the text, and the render goes on.
void WriteStandardError(std::string_view text) noexcept;

}  // namespace smeartrace::cli
