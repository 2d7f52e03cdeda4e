// The signatures are the fixed first bytes each format's own documentation gives for it.
#include "paths/file_kind.h"

#include <array>

namespace smeartrace::cli {
namespace {

struct Signature {
  std::string_view bytes;
  const char* kind;
};

using namespace std::string_view_literals;

constexpr std::array kSignatures = {
    Signature{"\x89PNG\r\n\x1a\n"sv, "a PNG image"},
    Signature{"\xff\xd8\xff"sv, "a JPEG image"},
    Signature{"II*\0"sv, "a TIFF image"},
    Signature{"MM\0*"sv, "a TIFF image"},
    Signature{"II+\0"sv, "a TIFF image"},  // BigTIFF
    Signature{"MM\0+"sv, "a TIFF image"},
    Signature{"v/1\x01"sv, "an OpenEXR image"},
    Signature{"SDPX"sv, "a DPX image"},
    Signature{"XPDS"sv, "a DPX image"},  // little-endian
    Signature{"\x80\x2a\x5f\xd7"sv, "a Cineon image"},
    Signature{"GIF87a"sv, "a GIF image"},
    Signature{"GIF89a"sv, "a GIF image"},
    Signature{"8BPS"sv, "a PSD image"},
    Signature{"#?RADIANCE"sv, "a Radiance HDR image"},
    Signature{"%PDF-"sv, "a PDF document"},
    Signature{"PK\x03\x04"sv, "a zip archive"},
    Signature{"\x1f\x8b"sv, "a gzip archive"},
    Signature{"\x7f" "ELF"sv, "an executable or shared library"},
};

bool IsTextByte(unsigned char c) {
  // White space is text; other control characters and DEL are not. Bytes from 0x80 are left to
  // be UTF-8.
  return c >= 0x20 ? c != 0x7f : (c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r');
}

}  // namespace

std::string NonTextKind(std::string_view head) {
  for (const Signature& s : kSignatures) {
    if (head.substr(0, s.bytes.size()) == s.bytes) return s.kind;
  }
  // RIFF files name their form after the size: "RIFF", four bytes, "WEBP".
  if (head.size() >= 12 && head.substr(0, 4) == "RIFF" && head.substr(8, 4) == "WEBP") return "a WebP image";
  for (char c : head) {
    if (!IsTextByte(static_cast<unsigned char>(c))) return "binary data";
  }
  return "";
}

}  // namespace smeartrace::cli
