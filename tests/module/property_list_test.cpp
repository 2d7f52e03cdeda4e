// The property list: its layout byte for byte, the reader, the files the build writes from it,
// and the resource script compiled by the Windows resource compiler.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "property_list.h"

namespace smeartrace::testing {
namespace {

// Each int is narrowed to one byte, for writing expected bytes as small literals.
std::vector<uint8_t> Bytes(std::initializer_list<int> values) { return std::vector<uint8_t>(values.begin(), values.end()); }

// The string's characters without a terminating zero, as four-character data such as "TKFe" is
// stored.
std::vector<uint8_t> Text(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

// Reads the whole file as raw bytes, with no newline translation.
std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), {});
}

TEST(PropertyList, HasTheListHeaderAndIs294BytesLong) {
  const auto bytes = PropertyListBytes();
  ASSERT_EQ(bytes.size(), 294u);
  // Version 1 as a little-endian 32-bit value, two zero bytes, then the property count 12 as a
  // little-endian 32-bit value; 10 header bytes in all.
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 10), Bytes({1, 0, 0, 0, 0, 0, 12, 0, 0, 0}));
}

TEST(PropertyList, HoldsTwelvePropertiesInOrder) {
  struct Expected {
    const char* key;  // as read forwards
    std::vector<uint8_t> data;
  };
  const std::vector<Expected> expected = {
      {"kind", Text("TKFe")},
      {"name", Bytes({10, 'S', 'm', 'e', 'a', 'r', 't', 'r', 'a', 'c', 'e', 0})},
      {"catg", Bytes({14, 'B', 'l', 'u', 'r', ' ', '&', ' ', 'S', 'h', 'a', 'r', 'p', 'e', 'n', 0})},
      {"8664", Bytes({'E', 'f', 'f', 'e', 'c', 't', 'M', 'a', 'i', 'n', 0, 0})},
      {"ePVR", Bytes({2, 0, 0, 0})},
      {"eSVR", Bytes({13, 0, 28, 0})},
      {"eVER", Bytes({0x01, 0x00, 0x08, 0x00})},  // 524289
      {"eINF", Bytes({0, 0})},
      {"eGLO", Bytes({0, 0, 0, 0x06})},  // bits 25 and 26
      {"eGL2", Bytes({0, 0, 0, 0x08})},  // bit 27
      {"eMNA", Bytes({16, 'V', 'o', 'r', 'n', 'e', '_', 'S', 'm', 'e', 'a', 'r', 't', 'r', 'a', 'c', 'e', 0, 0, 0})},
      {"aeFL", Bytes({8, 0, 0, 0})},
  };
  // The reader parses the bytes the module builds, so these checks cover both the builder and the
  // reader.
  const auto properties = ReadPropertyList(PropertyListBytes());
  ASSERT_TRUE(properties.has_value());
  ASSERT_EQ(properties->size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(expected[i].key);
    // Every property carries the same vendor.
    EXPECT_EQ((*properties)[i].vendor, "8BIM");
    EXPECT_EQ((*properties)[i].key, expected[i].key);
    EXPECT_EQ((*properties)[i].data, expected[i].data);
  }
}

TEST(PropertyList, StoresKeysReversedWithIdZeroAndPadsDataToFourBytes) {
  const auto bytes = PropertyListBytes();
  // Property 8, effect info flags: length 2, data padded to 4.
  const size_t at = 10 + 16 * 7 + (4 + 12 + 16 + 12 + 4 + 4 + 4);
  // The vendor and key stored reversed, id 0, length 2, then the two data bytes and two zero
  // padding bytes.
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + at, bytes.begin() + at + 20),
            Bytes({'M', 'I', 'B', '8', 'F', 'N', 'I', 'e', 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(PropertyList, ReaderRejectsMalformedLists) {
  const auto good = PropertyListBytes();
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
  };
  std::vector<uint8_t> wrong_version(good.begin(), good.end());
  wrong_version[0] = 2;
  std::vector<uint8_t> long_length(good.begin(), good.end());
  // Offset 22 is the low byte of the first property's length, after its vendor, key and id; 4
  // becomes 255.
  long_length[10 + 12] = 0xFF;  // first property claims 255 bytes
  std::vector<uint8_t> trailing(good.begin(), good.end());
  trailing.push_back(0);
  // Each case breaks one rule: nothing at all, a header cut short, the last property missing a
  // byte, version 2, a length running past the end, and one extra byte after the last property.
  for (const Case& c : {Case{"empty", {}}, Case{"truncated header", Bytes({1, 0, 0})},
                        Case{"truncated property", std::vector<uint8_t>(good.begin(), good.end() - 1)},
                        Case{"wrong version", wrong_version}, Case{"length past the end", long_length},
                        Case{"bytes left over", trailing}}) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(ReadPropertyList(c.bytes).has_value());
  }
}

TEST(PropertyList, TheBuildWritesTheSameBytes) {
  const auto bytes = PropertyListBytes();
  // The binary file written by the build must hold exactly these bytes, and the script file must
  // be exactly the text the script generator returns.
  EXPECT_EQ(ReadFile(SMEARTRACE_PROPERTY_LIST_BIN), std::vector<uint8_t>(bytes.begin(), bytes.end()));
  const std::vector<uint8_t> script = ReadFile(SMEARTRACE_PROPERTY_LIST_RC);
  EXPECT_EQ(std::string(script.begin(), script.end()), PropertyListResourceScript());
}

// windres turns the script into a .res file; its one resource must be PIPL 16000, language 1033,
// holding exactly the list's bytes.
TEST(PropertyList, TheResourceScriptCompilesToTheList) {
  const std::string windres = SMEARTRACE_WINDRES;
  // The compiler's path is empty when none was found, and the test is skipped.
  if (windres.empty()) GTEST_SKIP() << "no Windows resource compiler on this machine";
  const std::string res = ::testing::TempDir() + "smeartrace_pipl_test.res";
  const std::string command =
      "\"" + windres + "\" -i \"" + std::string(SMEARTRACE_PROPERTY_LIST_RC) + "\" -O res -o \"" + res + "\"";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  const std::vector<uint8_t> file = ReadFile(res);
  // The temporary file is removed as soon as it has been read.
  std::remove(res.c_str());

  // A little-endian 32-bit value at a byte offset of the .res file.
  const auto u32 = [&](size_t at) {
    return uint32_t{file[at]} | uint32_t{file[at + 1]} << 8 | uint32_t{file[at + 2]} << 16 | uint32_t{file[at + 3]} << 24;
  };
  // A little-endian 16-bit value, used for the UTF-16 type name and the numeric fields.
  const auto u16 = [&](size_t at) { return static_cast<uint16_t>(file[at] | file[at + 1] << 8); };
  // A 32-byte empty entry, then ours: data size, header size, type "PIPL" (UTF-16, zero-ended),
  // name 0xFFFF + id, then version, flags, language.
  ASSERT_GE(file.size(), 32u + 40u);
  // Our entry starts after the leading 32-byte empty entry.
  size_t at = 32;
  const uint32_t data_size = u32(at), header_size = u32(at + 4);
  EXPECT_EQ(data_size, 294u);
  // Each UTF-16 unit of the type name is cut to its low byte to rebuild the four ASCII letters.
  const std::string type = {static_cast<char>(u16(at + 8)), static_cast<char>(u16(at + 10)),
                            static_cast<char>(u16(at + 12)), static_cast<char>(u16(at + 14))};
  EXPECT_EQ(type, "PIPL");
  EXPECT_EQ(u16(at + 16), 0);
  // 0xFFFF in place of a name string means that a numeric id follows.
  EXPECT_EQ(u16(at + 18), 0xFFFF);
  EXPECT_EQ(u16(at + 20), 16000);
  EXPECT_EQ(u16(at + 30), 1033);  // after the padding, data version (4) and memory flags (2)
  // Checked before slicing, so a short file fails here and is never read past its end.
  ASSERT_GE(file.size(), at + header_size + data_size);
  const auto bytes = PropertyListBytes();
  // The resource data starts right after the entry's header, header_size bytes from its start.
  EXPECT_EQ(std::vector<uint8_t>(file.begin() + static_cast<std::ptrdiff_t>(at + header_size),
                                 file.begin() + static_cast<std::ptrdiff_t>(at + header_size + data_size)),
            std::vector<uint8_t>(bytes.begin(), bytes.end()));
}

}  // namespace
}  // namespace smeartrace::testing
