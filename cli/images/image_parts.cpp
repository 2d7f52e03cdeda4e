// Parts are read and written through OpenImageIO's subimages. Flat parts go through its native
// layout (TypeUnknown: each channel in its own type), so their bytes come back as they were;
// deep parts through its deep-data calls. A multi-part output is opened with every part's header
// at once, as OpenEXR needs them before the first pixel.
#include "image_parts.h"

#include <charconv>

#include "cli_error.h"
#include "images/extra_channels.h"

namespace smeartrace::cli {
namespace {

// Keeps only the first line of an OpenImageIO error text, and says "unknown error" when that line
// is empty, so a message never ends on a bare colon.
std::string FirstLine(std::string text) {
  text = text.substr(0, text.find('\n'));
  return text.empty() ? "unknown error" : text;
}

}  // namespace

std::string PartLabel(const OIIO::ImageSpec& spec, int index, const std::string& format) {
  const std::string name = spec.get_string_attribute("name");
  if (!name.empty()) return name;
  return (format == "openexr" ? "part " : "page ") + std::to_string(index);
}

int ChooseColourPart(const std::vector<OIIO::ImageSpec>& specs, const std::optional<std::string>& wanted,
                     const std::string& file, const std::string& format) {
  const int count = static_cast<int>(specs.size());
  // Built only when an error is thrown; for an EXR whose part 0 is named "diffuse" and part 1 is
  // unnamed, it gives "0 diffuse, 1 part 1".
  const auto listing = [&] {
    std::string names;
    for (int i = 0; i < count; ++i) {
      names += (i ? ", " : "") + std::to_string(i) + " " + PartLabel(specs[static_cast<size_t>(i)], i, format);
    }
    return names;
  };
  if (wanted) {
    // Names are tried before indexes, so a part named "1" is chosen over the part at index 1.
    for (int i = 0; i < count; ++i) {
      if (specs[static_cast<size_t>(i)].get_string_attribute("name") == *wanted) return i;
    }
    int index = -1;
    const char* end = wanted->data() + wanted->size();
    // The whole text must parse as a number within range: "2x" and " 2" fail, "-1" fails the sign
    // test, and "3" fails for a file of three parts (indexes 0 to 2).
    if (auto [p, e] = std::from_chars(wanted->data(), end, index); e == std::errc() && p == end && index >= 0 &&
                                                                   index < count) {
      return index;
    }
    throw CliError("--part " + *wanted + " names no part of " + file + " (it has " + listing() + ")");
  }
  // A lone part is returned without the HoldsColour test.
  if (count == 1) return 0;
  for (int i = 0; i < count; ++i) {
    if (HoldsColour(specs[static_cast<size_t>(i)])) return i;
  }
  throw CliError("no part of " + file + " holds colour (R, G and B, or Y): it has " + listing() +
                 " (name the part to render with --part)");
}

// Flat parts are read with TypeDesc::UNKNOWN so that each channel keeps its stored type and the
// bytes can be written back unchanged; deep parts are read through the native deep call into
// part.deep.
KeptPart ReadPart(OIIO::ImageInput& input, int index, const std::string& file, const std::string& format) {
  KeptPart part;
  part.spec = input.spec(index, 0);
  part.label = PartLabel(part.spec, index, format);
  bool read = false;
  if (part.spec.deep) {
    read = input.read_native_deep_image(index, 0, part.deep);
  } else {
    // image_bytes(true) counts each channel at its native size, which matches the UNKNOWN read
    // below.
    part.pixels.resize(part.spec.image_bytes(true));
    read = input.read_image(index, 0, 0, part.spec.nchannels, OIIO::TypeDesc::UNKNOWN, part.pixels.data());
  }
  if (!read) throw CliError("cannot read " + part.label + " of " + file + ": " + FirstLine(input.geterror()));
  return part;
}

bool KeepsParts(const std::string& source_format, const std::string& format) {
  return source_format == format && (format == "openexr" || format == "tiff");
}

bool WriteWithParts(OIIO::ImageOutput& output, const std::string& file, const OIIO::ImageSpec& spec,
                    OIIO::TypeDesc type, const void* pixels, const std::vector<KeptPart>& parts, size_t index,
                    OIIO::ProgressCallback progress, void* progress_data) {
  std::vector<OIIO::ImageSpec> specs;
  for (const KeptPart& part : parts) specs.push_back(part.spec);
  // An index past the end puts the rendered part last instead of inserting out of range.
  index = std::min(index, specs.size());
  specs.insert(specs.begin() + static_cast<std::ptrdiff_t>(index), spec);
  for (size_t i = 0; i < specs.size(); ++i) {
    // The first open passes every header at once, as a multi-part file needs them before any
    // pixel; each later part is appended as a subimage.
    const bool opened = i == 0 ? output.open(file, static_cast<int>(specs.size()), specs.data())
                               : output.open(file, specs[i], OIIO::ImageOutput::AppendSubimage);
    if (!opened) return false;
    bool written;
    if (i == index) {
      written = output.write_image(type, pixels, OIIO::AutoStride, OIIO::AutoStride, OIIO::AutoStride, progress,
                                   progress_data);
    } else {
      // Kept parts after the rendered one sit one place later: with index 1 and kept parts A and
      // B, position 0 is A and position 2 is parts[1], B.
      const KeptPart& part = parts[i < index ? i : i - 1];
      written = part.spec.deep ? output.write_deep_image(part.deep)
                               : output.write_image(OIIO::TypeDesc::UNKNOWN, part.pixels.data());
    }
    // Stops at the first failure, leaving the output's error for the caller to report.
    if (!written) return false;
  }
  return true;
}

}  // namespace smeartrace::cli
