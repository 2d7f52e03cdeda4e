// The lists are OpenImageIO's names for what OpenEXR and libtiff offer (its EXR and TIFF
// writers' "compression" attribute); a zip level is zlib's, 1 to 9; a DWA level is OpenEXR's
// base error, a positive number (45 is OpenEXR's default).
#include "compression.h"

#include <algorithm>
#include <charconv>
#include <vector>

#include "cli_error.h"

namespace smeartrace::cli {
namespace {

// Any format other than "openexr" or "tiff" gets the shared empty list, which CheckCompression
// reads as "the option does not apply"; the lists are static, so the returned reference stays
// valid.
const std::vector<std::string>& Methods(const std::string& format) {
  static const std::vector<std::string> exr = {"none", "rle", "zips", "zip", "piz", "pxr24", "b44", "b44a", "dwaa", "dwab"};
  static const std::vector<std::string> tiff = {"none", "lzw", "zip", "packbits"};
  static const std::vector<std::string> none;
  return format == "openexr" ? exr : format == "tiff" ? tiff : none;
}

}  // namespace

std::string CompressionMethods(const std::string& format) {
  std::string text;
  // Joins the names with ", " and no leading separator; a format without methods gives an empty
  // string.
  for (const std::string& m : Methods(format)) text += (text.empty() ? "" : ", ") + m;
  return text;
}

void CheckCompression(const std::string& file, const std::string& format, const std::string& given) {
  const std::vector<std::string>& methods = Methods(format);
  if (methods.empty()) {
    throw UsageError("--compression applies to EXR and TIFF output, not " + file +
                     (format == "png" ? " (PNG output takes --png-compression)" : ""));
  }
  // Without a colon, find gives npos and substr(0, npos) keeps the whole text, so "zip" alone is
  // the method and the check returns before any level is looked at.
  const size_t colon = given.find(':');
  const std::string method = given.substr(0, colon);
  if (std::find(methods.begin(), methods.end(), method) == methods.end()) {
    throw UsageError("--compression " + given + " is not a method for " + file + " (use " +
                     CompressionMethods(format) + ")");
  }
  if (colon == std::string::npos) return;
  const std::string level = given.substr(colon + 1);
  if (method == "zip" || method == "zips") {
    // Exactly one digit from 1 to 9: "zip:10", "zip:0" and an empty "zip:" are all refused.
    if (level.size() != 1 || level[0] < '1' || level[0] > '9') {
      throw UsageError("--compression " + given + ": a zip level is 1 (fastest) to 9 (smallest), such as zip:1");
    }
    return;
  }
  // Any other method given a level, such as "piz:3", is refused here.
  if (method != "dwaa" && method != "dwab") {
    throw UsageError("--compression " + given + ": only zip, zips (1 to 9), dwaa and dwab take a level, such as dwaa:45");
  }
  double value = 0;
  const auto [end, error] = std::from_chars(level.data(), level.data() + level.size(), value);
  // The number must use up the whole text, so "dwaa:45x" fails; !(value > 0) also refuses a parsed
  // "nan", and the upper bound refuses "inf". "dwaa:45" gives 45 and passes.
  if (error != std::errc() || end != level.data() + level.size() || !(value > 0) || value > 1e6) {
    throw UsageError("--compression " + given + ": the level is a positive number, such as dwaa:45");
  }
}

}  // namespace smeartrace::cli
