/*
 * Writes text to standard error through a close-on-exec duplicate of descriptor 2, made once, with
 * a mutex keeping concurrent messages whole.
 */
#include "standard_error.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>

namespace smeartrace::cli {

int StandardErrorDescriptor() noexcept {
  static const int copy = [] {
    const int fd = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
    // If duplication fails, descriptor 2 itself is used.
    return fd >= 0 ? fd : STDERR_FILENO;
  }();
  return copy;
}

void WriteStandardError(std::string_view text) noexcept {
  static std::mutex mutex;
  const int fd = StandardErrorDescriptor();
  std::lock_guard lock(mutex);
  for (size_t done = 0; done < text.size();) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    // A write cut short by a signal is retried; any other failure drops the rest silently.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
}

}  // namespace smeartrace::cli
