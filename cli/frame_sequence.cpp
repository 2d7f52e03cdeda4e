// Only the integer conversions a frame number needs are accepted: a pattern with any other
// conversion is almost certainly a typo, and expanding it through printf would be unsafe.
#include "frame_sequence.h"

#include <charconv>
#include <cstdio>

#include "cli_error.h"

namespace smeartrace::cli {
namespace {

// Calls on_text(text) and on_frame(width) for the pieces of `pattern`; returns whether it holds
// a frame conversion.
template <class OnText, class OnFrame>
bool ScanPattern(const std::string& pattern, OnText on_text, OnFrame on_frame) {
  bool found = false;
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] != '%') {
      on_text(pattern[i]);
      continue;
    }
    size_t j = i + 1;
    if (j < pattern.size() && pattern[j] == '%') {
      on_text('%');
      i = j;
      continue;
    }
    int width = 0;
    const bool zero_pad = j < pattern.size() && pattern[j] == '0';
    // Stops collecting digits once the width reaches 100, so a long digit run cannot overflow
    // `int`: "%0500d" stops at 500 and fails the check below.
    while (j < pattern.size() && pattern[j] >= '0' && pattern[j] <= '9' && width < 100) {
      width = width * 10 + (pattern[j++] - '0');
    }
    // `%4d` (space padding) is refused because only zero padding is accepted, while "%0d" gives
    // width 0 and reads as plain %d.
    if (j >= pattern.size() || pattern[j] != 'd' || (width > 0 && !zero_pad) || width > 32) {
      throw UsageError("bad frame pattern \"" + pattern + "\": use %d or %0Nd (and %% for a percent sign)");
    }
    on_frame(width);
    found = true;
    i = j;
  }
  return found;
}

}  // namespace

bool HasFramePattern(const std::string& pattern) {
  try {
    return ScanPattern(pattern, [](char) {}, [](int) {});
  } catch (const CliError&) {
    // A malformed pattern counts as holding a frame so that the caller goes on to format it and
    // gets FormatFrame's error.
    return true;  // malformed: FormatFrame reports it
  }
}

std::string FormatFrame(const std::string& pattern, int frame) {
  std::string out;
  ScanPattern(
      pattern, [&](char c) { out += c; },
      [&](int width) {
        char digits[48];
        // A width of 0 means no padding. Width 4 turns frame 7 into "0007" and -5 into "-005", and
        // 48 bytes hold 32 digits and a sign.
        std::snprintf(digits, sizeof digits, "%0*d", width, frame);
        out += digits;
      });
  return out;
}

std::vector<int> ParseFrameList(const std::string& text) {
  auto bad = [&] { return UsageError("bad --frames \"" + text + "\": use N, FIRST-LAST or a comma-separated list"); };
  auto number = [&](const char*& p, const char* end) {
    int value = 0;
    const auto [next, error] = std::from_chars(p, end, value);
    // `from_chars` accepts a leading minus, so negative frames such as "-3" or the end of "1--3"
    // are rejected here.
    if (error != std::errc() || next == p || value < 0) throw bad();
    p = next;
    return value;
  };
  std::vector<int> frames;
  const char* p = text.data();
  const char* const end = p + text.size();
  if (p == end) throw bad();
  while (p < end) {
    const int first = number(p, end);
    int last = first;
    if (p < end && *p == '-') {
      ++p;
      last = number(p, end);
      if (last < first) throw UsageError("bad --frames \"" + text + "\": range runs backwards");
    }
    // Both ends are non-negative and `last >= first`, so the difference cannot overflow. It caps
    // the list at ten million frames before anything is pushed.
    if (static_cast<size_t>(last - first) + frames.size() > 10'000'000) throw bad();
    for (long long f = first; f <= last; ++f) frames.push_back(static_cast<int>(f));
    if (p < end && *p++ != ',') throw bad();
    // A trailing comma ("1,2,") leaves `p` at the end after the comma is consumed, so the loop
    // would otherwise exit quietly.
    if (p == end && text.back() == ',') throw bad();
  }
  return frames;
}

}  // namespace smeartrace::cli
