// The effect's property list: the 294 bytes the host reads from the module before it loads it,
// built from the same identity values the module reports at run time. Every build takes its
// bytes from here: the Windows resource script, the tests and the renderer's report.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace smeartrace {

inline constexpr std::size_t kPropertyListSize = 294;
inline constexpr int kPropertyListResourceId = 16000;  // resource type "PIPL"
inline constexpr int kPropertyListLanguage = 1033;     // US English

// The bytes of the list, little-endian throughout.
std::span<const uint8_t> PropertyListBytes();

// One property as the host reads it.
struct Property {
  std::string vendor;         // as read forwards, e.g. "8BIM"
  std::string key;            // as read forwards, e.g. "kind"
  std::vector<uint8_t> data;  // the `length` bytes that matter, without padding
};

// The properties of a list in stored order, or nothing when the bytes are not a well-formed
// list (short, wrong version, lengths running past the end, bytes left over).
std::optional<std::vector<Property>> ReadPropertyList(std::span<const uint8_t> bytes);

// A Windows resource script that carries the list as resource PIPL 16000, US English.
std::string PropertyListResourceScript();

}  // namespace smeartrace
