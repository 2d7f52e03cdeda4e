// PNG stores 8 or 16 bits, OpenEXR half or full float, TIFF all four. A depth the format cannot
// hold is refused rather than quietly replaced, so a pipeline never gets a type it did not ask for.
#include "output_depth.h"

#include <algorithm>

#include "cli_error.h"

namespace smeartrace::cli {
namespace {

std::vector<OIIO::TypeDesc> Holds(const std::string& format) {
  using T = OIIO::TypeDesc;
  if (format == "png") return {T::UINT8, T::UINT16};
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
  if (format == "png") return OIIO::TypeDesc::UINT16;
  return OIIO::TypeDesc::FLOAT;
}

}  // namespace smeartrace::cli
