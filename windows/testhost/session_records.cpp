// The reference file: a magic line, then per record its name length, name, kind, byte
// count and bytes, all integers little-endian (both the writer and the reader run on x86-64).
#include "session_records.h"

#include <cstdio>
#include <cstring>
#include <fstream>

namespace smeartrace::testhost {

namespace {

// Written and matched without its terminating zero, which is why both WriteRecords and ReadRecords
// use sizeof kMagic - 1.
constexpr char kMagic[] = "smeartrace module session 2\n";

// Writes the value's in-memory bytes, so the byte order is the machine's own; T must be a
// fixed-width integer for the layout to stay fixed.
template <typename T>
void Put(std::ofstream& out, T value) {
  out.write(reinterpret_cast<const char*>(&value), sizeof value);
}

// True only when all sizeof value bytes arrived; a short read leaves the stream failed, which ends
// the read loop in ReadRecords.
template <typename T>
bool Get(std::ifstream& in, T& value) {
  return static_cast<bool>(in.read(reinterpret_cast<char*>(&value), sizeof value));
}

}  // namespace

// Each line gets a trailing newline, so {"a", "b"} becomes "a\nb\n" (4 bytes), and an empty list
// gives an empty record.
Record TextRecord(std::string name, const std::vector<std::string>& lines) {
  Record record{std::move(name), RecordKind::kText, {}};
  for (const std::string& line : lines) {
    record.bytes.insert(record.bytes.end(), line.begin(), line.end());
    record.bytes.push_back('\n');
  }
  return record;
}

std::string RecordText(const Record& record) { return std::string(record.bytes.begin(), record.bytes.end()); }

// Writes to path + ".partial" first; the inner scope closes the stream before the rename. Stream
// errors accumulate, so one check after close covers every write.
bool WriteRecords(const std::string& path, const std::vector<Record>& records) {
  const std::string partial = path + ".partial";
  {
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    out.write(kMagic, sizeof kMagic - 1);
    Put<uint32_t>(out, static_cast<uint32_t>(records.size()));
    for (const Record& record : records) {
      Put<uint32_t>(out, static_cast<uint32_t>(record.name.size()));
      out.write(record.name.data(), static_cast<std::streamsize>(record.name.size()));
      Put<uint8_t>(out, static_cast<uint8_t>(record.kind));
      Put<uint64_t>(out, record.bytes.size());
      out.write(reinterpret_cast<const char*>(record.bytes.data()), static_cast<std::streamsize>(record.bytes.size()));
    }
    out.close();
    // On failure the partial file is left behind and any old file at path is untouched.
    if (!out) return false;
  }
  // Replace the old file only once the new one is complete.
  std::remove(path.c_str());
  return std::rename(partial.c_str(), path.c_str()) == 0;
}

bool ReadRecords(const std::string& path, std::vector<Record>& records, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot open " + path;
    return false;
  }
  char magic[sizeof kMagic - 1];
  uint32_t count = 0;
  // Both the magic and the count must be read; a file shorter than the magic, or with other
  // leading bytes, is reported as not a session file.
  if (!in.read(magic, sizeof magic) || std::memcmp(magic, kMagic, sizeof magic) != 0 || !Get(in, count)) {
    error = path + " is not a module session file";
    return false;
  }
  // Cleared only after the header passes; after a later failure, records holds the records read so
  // far.
  records.clear();
  for (uint32_t i = 0; i < count; ++i) {
    Record record;
    uint32_t name_size = 0;
    uint8_t kind = 0;
    uint64_t size = 0;
    // The name is capped at 4096 bytes, the kind at kFloats and the data at 1 GiB (1 << 30), so a
    // damaged length cannot force a huge resize.
    if (!Get(in, name_size) || name_size > 4096) break;
    record.name.resize(name_size);
    if (!in.read(record.name.data(), name_size) || !Get(in, kind) || !Get(in, size) ||
        kind > static_cast<uint8_t>(RecordKind::kFloats) || size > (uint64_t{1} << 30)) {
      break;
    }
    record.kind = static_cast<RecordKind>(kind);
    record.bytes.resize(size);
    if (!in.read(reinterpret_cast<char*>(record.bytes.data()), static_cast<std::streamsize>(size))) break;
    records.push_back(std::move(record));
  }
  // Any break leaves fewer records than count; for example, with count 3 and the second record cut
  // short, the message reads "after record 1".
  if (records.size() != count) {
    error = path + " is truncated or damaged after record " + std::to_string(records.size());
    return false;
  }
  return true;
}

}  // namespace smeartrace::testhost
