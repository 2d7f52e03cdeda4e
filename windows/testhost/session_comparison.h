// Compares the records of a Windows session with those of the native build: every transcript,
// every image (float included) and every probe of the engine's exponential and power must be the
// same bit for bit. A difference is described (how many values, how far, where first) and fails.
#pragma once

#include <string>
#include <vector>

#include "session_records.h"

namespace smeartrace::testhost {

struct ComparisonReport {
  bool passed = true;
  std::vector<std::string> lines;  // one per record, plus failures explained
};

ComparisonReport CompareSessions(const std::vector<Record>& native, const std::vector<Record>& windows);

}  // namespace smeartrace::testhost
