// Builds the property list at compile time from the effect's identity, and reads one back.
#include "property_list.h"

#include <cstdio>
#include <string_view>

#include "effect_identity.h"

namespace smeartrace {
namespace {

// Writes a list into a fixed buffer; every property is vendor, key, id 0, length, then the
// data padded with zero bytes to a multiple of 4.
class ListWriter {
 public:
  constexpr void U8(uint8_t v) { bytes_[size_++] = v; }
  constexpr void U16(uint16_t v) {
    U8(static_cast<uint8_t>(v));
    U8(static_cast<uint8_t>(v >> 8));
  }
  constexpr void U32(uint32_t v) {
    U16(static_cast<uint16_t>(v));
    U16(static_cast<uint16_t>(v >> 16));
  }
  constexpr void Chars(std::string_view s) {
    for (char c : s) U8(static_cast<uint8_t>(c));
  }
  // Pads the current property's data (not the list: the list header is 10 bytes long).
  constexpr void PadTo4() {
    while ((size_ - data_start_) % 4 != 0) U8(0);
  }
  // Keys are four characters read forwards; the list stores them (and the vendor) reversed.
  constexpr void Header(std::string_view key, uint32_t length) {
    Chars("MIB8");  // "8BIM" reversed
    for (std::size_t i = key.size(); i-- > 0;) U8(static_cast<uint8_t>(key[i]));
    U32(0);
    U32(length);
    data_start_ = size_;
  }
  constexpr void Word32(std::string_view key, uint32_t value) {
    Header(key, 4);
    U32(value);
  }
  constexpr void TwoWords16(std::string_view key, uint16_t first, uint16_t second) {
    Header(key, 4);
    U16(first);
    U16(second);
  }
  // A length byte counting the characters, the characters, then zero bytes up to a multiple of
  // 4 (at least one); the stored length counts all of it.
  constexpr void PascalString(std::string_view key, std::string_view s) {
    Header(key, static_cast<uint32_t>(RoundUp4(1 + s.size() + 1)));
    U8(static_cast<uint8_t>(s.size()));
    Chars(s);
    U8(0);
    PadTo4();
  }
  // A zero-terminated string padded with zero bytes to a multiple of 4; the length counts them.
  constexpr void CString(std::string_view key, std::string_view s) {
    Header(key, static_cast<uint32_t>(RoundUp4(s.size() + 1)));
    Chars(s);
    U8(0);
    PadTo4();
  }

  constexpr std::size_t size() const { return size_; }
  constexpr const std::array<uint8_t, kPropertyListSize>& bytes() const { return bytes_; }

 private:
  static constexpr std::size_t RoundUp4(std::size_t n) { return (n + 3) / 4 * 4; }

  std::array<uint8_t, kPropertyListSize> bytes_{};
  std::size_t size_ = 0;
  std::size_t data_start_ = 0;
};

constexpr std::array<uint8_t, kPropertyListSize> BuildPropertyList() {
  ListWriter w;
  w.U16(1);   // list version
  w.U32(0);   // list kind
  w.U32(12);  // number of properties
  w.Word32("kind", kEffectKind);
  w.PascalString("name", kEffectName);
  w.PascalString("catg", kCategory);
  w.CString("8664", kEntryPointName);  // entry point for 64-bit Windows on x86-64
  w.TwoWords16("ePVR", 2, 0);          // property-list version
  w.TwoWords16("eSVR", static_cast<uint16_t>(kApiVersionMajor), static_cast<uint16_t>(kApiVersionMinor));
  w.Word32("eVER", kEffectVersion);
  w.Header("eINF", 2);  // effect info flags: one 16-bit 0
  w.U16(0);
  w.PadTo4();
  w.Word32("eGLO", static_cast<uint32_t>(kGlobalOutFlags));
  w.Word32("eGL2", static_cast<uint32_t>(kGlobalOutFlags2));
  w.PascalString("eMNA", kMatchName);
  w.Word32("aeFL", static_cast<uint32_t>(kReservedInfo));
  if (w.size() != kPropertyListSize) throw "property list size changed";  // fails the build
  return w.bytes();
}

constexpr std::array<uint8_t, kPropertyListSize> kPropertyList = BuildPropertyList();

uint32_t ReadU32(std::span<const uint8_t> b, std::size_t at) {
  return uint32_t{b[at]} | uint32_t{b[at + 1]} << 8 | uint32_t{b[at + 2]} << 16 | uint32_t{b[at + 3]} << 24;
}

std::string Reversed4(std::span<const uint8_t> b, std::size_t at) {
  return {static_cast<char>(b[at + 3]), static_cast<char>(b[at + 2]), static_cast<char>(b[at + 1]),
          static_cast<char>(b[at])};
}

}  // namespace

std::span<const uint8_t> PropertyListBytes() { return kPropertyList; }

std::optional<std::vector<Property>> ReadPropertyList(std::span<const uint8_t> bytes) {
  if (bytes.size() < 10 || (bytes[0] | bytes[1] << 8) != 1) return std::nullopt;
  const uint32_t count = ReadU32(bytes, 6);
  std::vector<Property> properties;
  std::size_t at = 10;
  for (uint32_t i = 0; i < count; ++i) {
    if (bytes.size() - at < 16) return std::nullopt;
    Property property{Reversed4(bytes, at), Reversed4(bytes, at + 4), {}};
    const uint64_t length = ReadU32(bytes, at + 12);
    const uint64_t padded = (length + 3) / 4 * 4;
    at += 16;
    if (bytes.size() - at < padded) return std::nullopt;
    property.data.assign(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                         bytes.begin() + static_cast<std::ptrdiff_t>(at + length));
    at += static_cast<std::size_t>(padded);
    properties.push_back(std::move(property));
  }
  if (at != bytes.size()) return std::nullopt;
  return properties;
}

std::string PropertyListResourceScript() {
  // Raw resource data in a script is a list of 16-bit words, each two bytes little-endian.
  static_assert(kPropertyListSize % 2 == 0);
  std::string script =
      "/* The effect's property list, written by smeartrace_property_list from resources/property_list.cpp. */\n";
  char line[64];
  std::snprintf(line, sizeof line, "LANGUAGE %d, %d\n", kPropertyListLanguage & 0x3FF, kPropertyListLanguage >> 10);
  script += line;
  std::snprintf(line, sizeof line, "%d PIPL\nBEGIN\n", kPropertyListResourceId);
  script += line;
  for (std::size_t i = 0; i < kPropertyListSize; i += 2) {
    std::snprintf(line, sizeof line, "%s0x%04X", i % 16 == 0 ? "    " : ", ",
                  static_cast<unsigned>(kPropertyList[i] | kPropertyList[i + 1] << 8));
    script += line;
    if (i % 16 == 14 || i + 2 == kPropertyListSize) script += i + 2 == kPropertyListSize ? "\n" : ",\n";
  }
  script += "END\n";
  return script;
}

}  // namespace smeartrace
