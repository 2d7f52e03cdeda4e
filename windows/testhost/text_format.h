// Text helpers for call transcripts: printf-style formatting, and numbers written so that two
// builds print identical text for identical values (shortest round-trip form for floats).
#pragma once

#include <charconv>
#include <cstdarg>
#include <cstdio>
#include <string>

namespace smeartrace::testhost {

// mingw-w64 checks formats as GNU printf (its own printf lacks %zu); clang knows only printf.
#if defined(__clang__)
inline std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
#else
inline std::string Format(const char* format, ...) __attribute__((format(gnu_printf, 1, 2)));
#endif
inline std::string Format(const char* format, ...) {
  char buffer[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  return buffer;
}

template <typename Float>
std::string Exact(Float value) {
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

// A zero-terminated field of at most `size` bytes, quoted, with anything unprintable escaped.
inline std::string Quoted(const char* text, size_t size) {
  std::string quoted = "\"";
  for (size_t i = 0; i < size && text[i] != '\0'; ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '"' || c == '\\') {
      quoted += '\\';
      quoted += static_cast<char>(c);
    } else if (c < 32 || c > 126) {
      quoted += Format("\\x%02x", c);
    } else {
      quoted += static_cast<char>(c);
    }
  }
  return quoted + "\"";
}

}  // namespace smeartrace::testhost
