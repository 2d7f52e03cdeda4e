// Only the integer conversions a frame number needs are accepted: a pattern with any other
// conversion is almost certainly a typo, and expanding it through printf would be unsafe.
#include "frame_sequence.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <set>

#include "cli_error.h"

namespace smeartrace::cli {
namespace {

// Calls on_text(text) and on_frame(width) for the pieces of `pattern`; returns whether it holds
// a frame conversion.
template <class OnText, class OnFrame>
bool ScanPattern(const std::string& pattern, OnText on_text, OnFrame on_frame) {
  bool found = false;
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == '#' || pattern[i] == '@') {
      // A run of # and @ is one frame number of a digit per character, as compositors write
      // "ball.####.png"; a lone # keeps its older meaning of four digits.
      const size_t begin = i;
      for (; i < pattern.size() && (pattern[i] == '#' || pattern[i] == '@'); ++i) {
      }
      const size_t run = i - begin;
      --i;
      if (run > 32) throw UsageError("bad frame pattern \"" + pattern + "\": more than 32 digits");
      const int width = run == 1 && pattern[begin] == '#' ? 4 : static_cast<int>(run);
      on_frame(width);
      found = true;
      continue;
    }
    if (pattern[i] == '$' && i + 1 < pattern.size() && pattern[i + 1] == 'F') {
      // "$F4" as 3D packages write frame names: four digits; a bare "$F" has no padding.
      int width = 0;
      if (i + 2 < pattern.size() && pattern[i + 2] >= '1' && pattern[i + 2] <= '9') width = pattern[i + 2] - '0';
      on_frame(width);
      found = true;
      i += width > 0 ? 2 : 1;
      continue;
    }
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
    while (j < pattern.size() && pattern[j] >= '0' && pattern[j] <= '9' && width < 100) {
      width = width * 10 + (pattern[j++] - '0');
    }
    if (j >= pattern.size() || pattern[j] != 'd' || (width > 0 && !zero_pad) || width > 32) {
      throw UsageError("bad frame pattern \"" + pattern +
                       "\": use %d or %0Nd (and %% for a percent sign), # for four digits or @ for one");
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
    return true;  // malformed: FormatFrame reports it
  }
}

bool IsFramePattern(const std::string& name) {
  std::error_code error;  // an error here means "not a file"
  return HasFramePattern(name) && !std::filesystem::exists(name, error);
}

std::string FormatFrame(const std::string& pattern, int frame) {
  std::string out;
  ScanPattern(
      pattern, [&](char c) { out += c; },
      [&](int width) {
        char digits[48];
        std::snprintf(digits, sizeof digits, "%0*d", width, frame);
        out += digits;
      });
  return out;
}

std::string DescribeFramePattern(const std::string& pattern) {
  std::string printf_form;
  std::vector<int> widths;
  ScanPattern(
      pattern, [&](char c) { printf_form += c == '%' ? std::string("%%") : std::string(1, c); },
      [&](int width) {
        printf_form += width > 0 ? "%0" + std::to_string(width) + "d" : std::string("%d");
        widths.push_back(width);
      });
  std::string digits;
  for (int width : widths) {
    const std::string each = width > 0 ? std::to_string(width) + " digits" : "any number of digits";
    if (digits.find(each) == std::string::npos) digits += (digits.empty() ? "" : " and ") + each;
  }
  std::string text = "frame numbers of " + digits + ", such as " + FormatFrame(pattern, 1);
  if (printf_form != pattern) text = "read as " + printf_form + ": " + text;
  return text;
}

std::vector<int> ParseFrameList(const std::string& text) {
  auto bad = [&] {
    return UsageError("bad --frames \"" + text +
                      "\": use N, FIRST-LAST, FIRST-LASTxSTEP or a comma-separated list of them");
  };
  // from_chars takes the minus sign of a negative frame itself.
  auto number = [&](const char*& p, const char* end) {
    int value = 0;
    const auto [next, error] = std::from_chars(p, end, value);
    if (error != std::errc() || next == p) throw bad();
    p = next;
    return value;
  };
  std::vector<int> frames;
  const char* p = text.data();
  const char* const end = p + text.size();
  while (p < end && *p == ' ') ++p;
  if (p == end) throw bad();
  for (;;) {
    const int first = number(p, end);
    int last = first, step = 1;
    if (p < end && *p == '-') {
      ++p;
      last = number(p, end);
      if (last < first) throw UsageError("bad --frames \"" + text + "\": range runs backwards");
      if (p < end && *p == 'x') {
        ++p;
        step = number(p, end);
        if (step <= 0) throw UsageError("bad --frames \"" + text + "\": the step after x must be 1 or more");
      }
    }
    // Bounds the list before it is made: a typo of a few digits must not fill the memory.
    if ((static_cast<long long>(last) - first) / step + frames.size() > 10'000'000) throw bad();
    for (long long f = first; f <= last; f += step) frames.push_back(static_cast<int>(f));
    while (p < end && *p == ' ') ++p;
    if (p == end) break;
    if (*p++ != ',') throw bad();
    // Spaces after a comma, as lists are written by hand: "1-10, 20".
    while (p < end && *p == ' ') ++p;
    if (p == end) throw bad();
  }
  return frames;
}

std::vector<int> FramesOnDisk(const std::string& pattern) {
  namespace fs = std::filesystem;
  const fs::path path(pattern);
  const std::string dir_text = path.parent_path().string();
  const std::string name = path.filename().string();
  if (HasFramePattern(dir_text)) {
    throw UsageError("give the frames with --frames: the frame number of \"" + pattern + "\" is in a folder name");
  }
  // Each run of digits in a file name may be the frame number; a number counts when the
  // pattern, formatted with it, gives that very name back (so %04d finds 0007 and 12345, not 7).
  std::set<int> frames;
  const fs::path dir = dir_text.empty() ? fs::path(".") : fs::path(dir_text);
  std::error_code error;
  for (fs::directory_iterator it(dir, error), end; !error && it != end; it.increment(error)) {
    const std::string candidate = it->path().filename().string();
    for (size_t i = 0; i < candidate.size();) {
      if (candidate[i] < '0' || candidate[i] > '9') {
        ++i;
        continue;
      }
      size_t j = i;
      while (j < candidate.size() && candidate[j] >= '0' && candidate[j] <= '9') ++j;
      int number = 0;
      const auto [last, failed] = std::from_chars(candidate.data() + i, candidate.data() + j, number);
      if (failed == std::errc() && last == candidate.data() + j) {
        // A minus sign before the digits may be a negative frame's ("f.-005.png" of %04d).
        if (i > 0 && candidate[i - 1] == '-' && FormatFrame(name, -number) == candidate) {
          frames.insert(-number);
          break;
        }
        if (FormatFrame(name, number) == candidate) {
          frames.insert(number);
          break;
        }
      }
      i = j;
    }
  }
  if (error) throw CliError("cannot list " + dir.string() + ": " + error.message());
  if (frames.empty()) {
    throw CliError("no files match the frame pattern " + pattern + " (" + DescribeFramePattern(pattern) + ")");
  }
  return std::vector<int>(frames.begin(), frames.end());
}

}  // namespace smeartrace::cli
