// Compares the records of a Windows session with those of the native build: text and images
// that involve no maths-library call must match exactly; images that pass through exp or pow
// may differ within a stated tolerance; the maths probes are measured and reported, not judged.
#pragma once

#include <string>
#include <vector>

#include "session_records.h"

namespace smeartrace::testhost {

// How far a maths-dependent image may drift from the native one. The two maths libraries
// disagree by one unit in the last place on about 1 argument in 1000-1600 of exp and pow. A
// weight that far off moves an integer average by at most one rounding step, and a float
// average by a few units in the last place, magnified up to 1000 times where a colour is
// un-premultiplied by an opacity near 0.001: every channel value may differ that much. A
// direction or path position one unit off can also move a sample across a pixel boundary,
// which changes that pixel by a share of the difference between two input pixels: a small
// fraction of pixels may differ by any amount. (Measured over 60 random settings at three
// depths: no 8-bit image differed; 5 of 60 16-bit images had up to 20 values off by 1; 18 of
// 60 float images differed, in up to 12% of values by up to 1.5e-5; no sample ever moved.)
struct ImageTolerance {
  double rounding_8bit;           // channel units, anywhere
  double rounding_16bit;          // channel units, anywhere
  double rounding_float;          // times max(1, |value|), anywhere
  double pixels_beyond_rounding;  // fraction of the image's pixels that may differ by more
};

inline constexpr ImageTolerance kImageTolerance{1, 1, 2e-4, 0.001};

struct ComparisonReport {
  bool passed = true;
  std::vector<std::string> lines;  // one per record, plus failures explained
};

ComparisonReport CompareSessions(const std::vector<Record>& native, const std::vector<Record>& windows,
                                 const ImageTolerance& tolerance);

}  // namespace smeartrace::testhost
