// PNG and DPX store 8 or 16 bits (DPX 10 and 12 as 16-bit values), JPEG 8, OpenEXR half or full
// float, TIFF all four. A depth the format cannot hold is refused rather than quietly replaced,
// so a pipeline never gets a type it did not ask for.
#include "output_depth.h"

#include <algorithm>

#include "cli_error.h"

namespace smeartrace::cli {
namespace {

std::vector<OIIO::TypeDesc> Holds(const std::string& format) {
  using T = OIIO::TypeDesc;
  if (format == "png" || format == "dpx") return {T::UINT8, T::UINT16};
  if (format == "jpeg") return {T::UINT8};
  if (format == "openexr") return {T::HALF, T::FLOAT};
  return {T::UINT8, T::UINT16, T::HALF, T::FLOAT};
}

bool Holds(const std::string& format, OIIO::TypeDesc type) {
  const std::vector<OIIO::TypeDesc> types = Holds(format);
  return std::find(types.begin(), types.end(), type) != types.end();
}

}  // namespace

const std::vector<std::string>& OutputDepthNames() {
  static const std::vector<std::string> names = {"uint8", "uint16", "half", "float"};
  return names;
}

std::optional<std::string> NearestDepthName(const std::string& given) {
  std::string text;
  for (char c : given) {
    if (c != '-' && c != '_' && c != ' ') text += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  // The bit counts and the C and numpy spellings people reach for.
  static const std::vector<std::pair<std::vector<std::string>, std::string>> kSpellings = {
      {{"8", "8bit", "u8", "int8", "uint8t", "byte", "ubyte", "uchar"}, "uint8"},
      {{"16", "16bit", "u16", "int16", "uint16t", "ushort", "short"}, "uint16"},
      {{"f16", "16f", "float16", "half16", "halffloat", "16bitfloat"}, "half"},
      {{"32", "32bit", "f32", "32f", "float32", "single", "32bitfloat"}, "float"},
  };
  for (const auto& [spellings, name] : kSpellings) {
    if (std::find(spellings.begin(), spellings.end(), text) != spellings.end()) return name;
  }
  return std::nullopt;
}

void CheckOutputDepth(const std::string& file, const std::string& format, const std::string& depth) {
  if (Holds(format, OIIO::TypeDesc(depth))) return;
  std::string held;
  for (const OIIO::TypeDesc& type : Holds(format)) held += (held.empty() ? "" : " or ") + std::string(type.c_str());
  throw UsageError("-d " + depth + " cannot be written to " + file + ": that format holds " + held);
}

OIIO::TypeDesc OutputChannelType(const std::string& format, const std::optional<std::string>& depth,
                                 OIIO::TypeDesc source) {
  if (depth) return OIIO::TypeDesc(*depth);
  source = OIIO::TypeDesc(OIIO::TypeDesc::BASETYPE(source.basetype));
  if (Holds(format, source)) return source;
  if (format == "png" || format == "dpx") return OIIO::TypeDesc::UINT16;
  if (format == "jpeg") return OIIO::TypeDesc::UINT8;
  // Integers go into an EXR as half, as compositors expect: 8 bits exactly, 16 bits to half's
  // 11 significant bits.
  if (format == "openexr" && !source.is_floating_point()) return OIIO::TypeDesc::HALF;
  return OIIO::TypeDesc::FLOAT;
}

}  // namespace smeartrace::cli
