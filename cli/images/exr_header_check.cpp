// The header layout walked here: the magic number and a version word (4 bytes each), then per
// header a list of attributes, each a name and a type name (zero-terminated) and a 32-bit
// little-endian size followed by that many bytes; an empty name ends a header. Multi-part files
// (version bit 12) hold several headers, ended by an empty one.
#include "exr_header_check.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "cli_error.h"

namespace smeartrace::cli {
namespace {

constexpr unsigned char kMagic[4] = {0x76, 0x2f, 0x31, 0x01};
constexpr uint32_t kMultiPartFlag = 0x1000;
// Names are at most 255 characters in any version of the format.
constexpr size_t kMaxNameLength = 256;
// Headers are small; what lies beyond this is not looked at (the library checks the rest).
constexpr size_t kHeaderBytesRead = 1 << 20;

uint32_t LittleEndian32(const unsigned char* p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

}  // namespace

void CheckExrHeaderSizes(const std::filesystem::path& file) {
  std::error_code error;
  const uintmax_t file_size = std::filesystem::file_size(file, error);
  if (error) return;  // the reader reports what is wrong with the file
  std::ifstream stream(file, std::ios::binary);
  std::vector<unsigned char> bytes(static_cast<size_t>(std::min<uintmax_t>(file_size, kHeaderBytesRead)));
  if (!stream.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()))) return;
  if (bytes.size() < 8 || !std::equal(kMagic, kMagic + 4, bytes.begin())) return;

  const bool multi_part = (LittleEndian32(&bytes[4]) & kMultiPartFlag) != 0;
  size_t at = 8;
  // Reads a zero-terminated name at `at`; false when it does not end within the bytes read.
  const auto name = [&](std::string& out) {
    out.clear();
    for (; at < bytes.size() && out.size() < kMaxNameLength; ++at) {
      if (bytes[at] == 0) return ++at, true;
      out.push_back(static_cast<char>(bytes[at]));
    }
    return false;
  };
  std::string attribute, type;
  for (bool header_empty = true;; header_empty = true) {
    while (name(attribute) && !attribute.empty()) {
      header_empty = false;
      if (!name(type) || at + 4 > bytes.size()) return;
      const int64_t size = static_cast<int32_t>(LittleEndian32(&bytes[at]));
      at += 4;
      if (size < 0 || static_cast<uintmax_t>(size) > file_size - at) {
        throw CliError("cannot read " + file.string() + ": damaged OpenEXR header (attribute \"" + attribute +
                       "\" declares " + std::to_string(size) + " bytes, more than the file holds)");
      }
      at += static_cast<size_t>(size);
    }
    if (!multi_part || header_empty || at >= bytes.size()) return;
  }
}

}  // namespace smeartrace::cli
