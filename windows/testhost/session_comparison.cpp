// Record-by-record comparison of two sessions; see session_comparison.h.
#include "session_comparison.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <sstream>

#include "text_format.h"

namespace smeartrace::testhost {

namespace {

// The float image kind and any other kind fall to 4 bytes per channel.
size_t ChannelSize(RecordKind kind) {
  switch (kind) {
    case RecordKind::kImage8:
      return 1;
    case RecordKind::kImage16:
      return 2;
    default:
      return 4;
  }
}

// memcpy reads each 16-bit or float channel from a possibly unaligned byte offset.
double Channel(const std::vector<uint8_t>& bytes, RecordKind kind, size_t i) {
  switch (kind) {
    case RecordKind::kImage8:
      return bytes[i];
    case RecordKind::kImage16: {
      uint16_t v;
      std::memcpy(&v, &bytes[2 * i], 2);
      return v;
    }
    default: {
      float v;
      std::memcpy(&v, &bytes[4 * i], 4);
      return v;
    }
  }
}

uint32_t Bits(const std::vector<uint8_t>& bytes, size_t i) {
  uint32_t v;
  std::memcpy(&v, &bytes[4 * i], 4);
  return v;
}

// Distance in units in the last place between two floats of the same sign.
int64_t UlpDistance(uint32_t a, uint32_t b) {
  // A float's bits run in sign and magnitude. Mapping negative values to minus their magnitude
  // gives integers ordered like the floats. For example, 1.0f (0x3F800000) and the next float
  // (0x3F800001) are 1 apart, and +0 and -0 both map to 0.
  auto ordered = [](uint32_t bits) -> int64_t {
    return (bits & 0x80000000u) ? -static_cast<int64_t>(bits & 0x7FFFFFFFu) : static_cast<int64_t>(bits);
  };
  return std::llabs(ordered(a) - ordered(b));
}

std::string FirstDifferentLine(const std::string& a, const std::string& b) {
  std::istringstream sa(a), sb(b);
  std::string la, lb;
  // Lines are compared pairwise until both texts run out. A text that ends first shows "(end)", so
  // texts of unequal length report the first extra line.
  for (int line = 1;; ++line) {
    const bool more_a = static_cast<bool>(std::getline(sa, la));
    const bool more_b = static_cast<bool>(std::getline(sb, lb));
    if (!more_a && !more_b) return "identical";
    if (!more_a) la = "(end)";
    if (!more_b) lb = "(end)";
    if (la != lb) return Format("line %d: native `%s`, windows `%s`", line, la.c_str(), lb.c_str());
  }
}

void CompareImages(const Record& native, const Record& windows, ComparisonReport& report) {
  // The channel count comes from the native record alone. CompareSessions has already checked that
  // both byte sizes agree.
  const size_t channels = native.bytes.size() / ChannelSize(native.kind);
  const size_t pixels = channels / 4;
  size_t differing = 0, differing_pixels = 0;
  double largest = 0;
  // first starts at the pixel count, one past the last pixel, and is lowered only by a differing
  // pixel.
  size_t first = pixels;
  for (size_t pixel = 0; pixel < pixels; ++pixel) {
    bool pixel_differs = false;
    for (size_t c = 4 * pixel; c < 4 * pixel + 4; ++c) {
      const double a = Channel(native.bytes, native.kind, c);
      const double b = Channel(windows.bytes, windows.kind, c);
      // Bitwise for floats, so that -0 against +0 or a NaN payload also shows up.
      const bool same = native.kind == RecordKind::kImageFloat ? Bits(native.bytes, c) == Bits(windows.bytes, c) : a == b;
      if (same) continue;
      ++differing;
      pixel_differs = true;
      // A NaN in either value makes the difference NaN, which is recorded as infinity so the
      // largest difference cannot miss it.
      largest = std::max(largest, std::isnan(a - b) ? INFINITY : std::fabs(a - b));
    }
    if (pixel_differs) {
      ++differing_pixels;
      first = std::min(first, pixel);
    }
  }
  if (differing == 0) {
    report.lines.push_back(native.name + ": identical");
    return;
  }
  report.passed = false;
  report.lines.push_back(Format("%s: FAILED, %zu of %zu channel values differ in %zu pixels (first at pixel %zu), "
                                "largest difference %g",
                                native.name.c_str(), differing, channels, differing_pixels, first, largest));
}

void CompareFloats(const Record& native, const Record& windows, ComparisonReport& report) {
  // The floats are compared by their bit patterns. The report gives the count of differing results
  // and the largest ulp distance among them.
  const size_t count = native.bytes.size() / 4;
  size_t differing = 0;
  int64_t largest = 0;
  for (size_t i = 0; i < count; ++i) {
    const uint32_t a = Bits(native.bytes, i), b = Bits(windows.bytes, i);
    if (a == b) continue;
    ++differing;
    largest = std::max(largest, UlpDistance(a, b));
  }
  if (differing == 0) {
    report.lines.push_back(Format("%s: identical (%zu results)", native.name.c_str(), count));
    return;
  }
  report.passed = false;
  report.lines.push_back(Format("%s: FAILED, %zu of %zu results differ, largest difference %lld ulp",
                                native.name.c_str(), differing, count, static_cast<long long>(largest)));
}

}  // namespace

ComparisonReport CompareSessions(const std::vector<Record>& native, const std::vector<Record>& windows) {
  ComparisonReport report;
  // A count mismatch fails the run, but the records they share are still compared one by one.
  if (native.size() != windows.size()) {
    report.passed = false;
    report.lines.push_back(Format("FAILED: the native session has %zu records, the Windows one %zu", native.size(),
                                  windows.size()));
  }
  for (size_t i = 0; i < std::min(native.size(), windows.size()); ++i) {
    const Record& a = native[i];
    const Record& b = windows[i];
    // If name, kind or size differ, the contents are not compared, since the pairing itself is
    // already wrong.
    if (a.name != b.name || a.kind != b.kind || a.bytes.size() != b.bytes.size()) {
      report.passed = false;
      report.lines.push_back(Format("FAILED: record %zu is %s (%zu bytes) natively, %s (%zu bytes) on Windows", i,
                                    a.name.c_str(), a.bytes.size(), b.name.c_str(), b.bytes.size()));
      continue;
    }
    switch (a.kind) {
      case RecordKind::kText:
        // Text records are compared byte for byte, and on failure the report shows the first
        // differing line.
        if (a.bytes == b.bytes) {
          report.lines.push_back(a.name + ": identical");
        } else {
          report.passed = false;
          report.lines.push_back(a.name + ": FAILED, " + FirstDifferentLine(RecordText(a), RecordText(b)));
        }
        break;
      case RecordKind::kFloats:
        CompareFloats(a, b, report);
        break;
      default:
        CompareImages(a, b, report);
        break;
    }
  }
  return report;
}

}  // namespace smeartrace::testhost
