// What one run of the module leaves behind, as named records that a native run and a Windows run
// can both produce and that the Windows run compares: call transcripts as text, rendered images
// as their packed pixels, and the results of the engine's exponential and power as raw floats. Stored in a small binary
// file written by the native run.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace smeartrace::testhost {

enum class RecordKind : uint8_t {
  kText = 0,        // must match exactly
  kImage8 = 1,      // packed ARGB pixels, 4 x uint8
  kImage16 = 2,     // packed ARGB pixels, 4 x uint16
  kImageFloat = 3,  // packed ARGB pixels, 4 x float
  kFloats = 4,      // results of one maths function over a range of arguments
};

// Every record must be the same bit for bit in every build: the engine's arithmetic, its
// exponential and power included, depends on no platform library.
struct Record {
  std::string name;
  RecordKind kind = RecordKind::kText;
  std::vector<uint8_t> bytes;
};

Record TextRecord(std::string name, const std::vector<std::string>& lines);
std::string RecordText(const Record& record);

// Writes the records to `path`; returns false when the file cannot be written completely.
bool WriteRecords(const std::string& path, const std::vector<Record>& records);
// Reads records written by WriteRecords; returns false and fills `error` on any problem.
bool ReadRecords(const std::string& path, std::vector<Record>& records, std::string& error);

}  // namespace smeartrace::testhost
