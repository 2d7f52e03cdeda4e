// OpenImageIO reads only the header back; a file that cannot be read back is summarised by
// its name and time alone rather than failing a render that has succeeded.
#include "file_summary.h"

#include <cstdio>
#include <memory>
#include <vector>

#include <OpenImageIO/imageio.h>

namespace smeartrace::cli {
namespace {

std::string Depth(const OIIO::TypeDesc& type) {
  switch (type.basetype) {
    case OIIO::TypeDesc::UINT8: return "8-bit";
    case OIIO::TypeDesc::UINT16: return "16-bit";
    case OIIO::TypeDesc::HALF: return "half float";
    case OIIO::TypeDesc::FLOAT: return "float";
    default: return type.c_str();
  }
}

std::string Names(const std::vector<std::string>& channels) {
  bool letters = true;
  for (const std::string& name : channels) letters = letters && name.size() == 1;
  std::string names;
  for (const std::string& name : channels) names += (letters || names.empty() ? "" : ",") + name;
  return names;
}

// The channels and their types: "RGBA 8-bit", or where types differ, each run of one type
// ("RGBA half float, Z float").
std::string ChannelsAndTypes(const OIIO::ImageSpec& spec) {
  if (spec.channelnames.empty()) return std::to_string(spec.nchannels) + " channels " + Depth(spec.format);
  std::string text;
  std::vector<std::string> run;
  for (int c = 0; c < spec.nchannels; ++c) {
    run.push_back(spec.channelnames[static_cast<size_t>(c)]);
    if (c + 1 == spec.nchannels || spec.channelformat(c + 1) != spec.channelformat(c)) {
      text += (text.empty() ? "" : ", ") + Names(run) + " " + Depth(spec.channelformat(c));
      run.clear();
    }
  }
  return text;
}

std::string Format(const std::string& name) {
  if (name == "openexr") return "EXR";
  std::string upper = name;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return upper;
}

std::string Size(uintmax_t bytes) {
  char text[32];
  if (bytes < 1024) {
    std::snprintf(text, sizeof text, "%ju bytes", bytes);
  } else if (bytes < 1024 * 1024) {
    std::snprintf(text, sizeof text, "%.0f KB", static_cast<double>(bytes) / 1024.0);
  } else {
    std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / (1024.0 * 1024.0));
  }
  return text;
}

}  // namespace

std::string FileContents(const std::filesystem::path& output) {
  if (std::unique_ptr<OIIO::ImageInput> in = OIIO::ImageInput::open(output.string())) {
    const OIIO::ImageSpec spec = in->spec();
    std::string contents = std::to_string(spec.width) + " x " + std::to_string(spec.height) + " " +
                           ChannelsAndTypes(spec) + " " + Format(in->format_name());
    // Further parts or pages, each by its name (or number) and channels.
    std::string parts;
    int count = 1;
    for (; in->seek_subimage(count, 0); ++count) {
      const OIIO::ImageSpec& part = in->spec();
      const std::string name = part.get_string_attribute("name");
      parts += "; " + (name.empty() ? std::to_string(count) : name) + ": " + ChannelsAndTypes(part);
    }
    in->geterror();  // seeking past the last part leaves a message behind
    if (count > 1) {
      const std::string name = spec.get_string_attribute("name");
      contents += ", " + std::to_string(count) + " parts (" + (name.empty() ? "0" : name) + ": the above" + parts + ")";
    }
    return contents;
  }
  OIIO::geterror();  // a failed open leaves a message behind
  return "";
}

std::string FileSummary(const std::filesystem::path& output, double seconds, const std::string& note) {
  std::string line = output.string() + ": ";
  if (const std::string contents = FileContents(output); !contents.empty()) line += contents + ", ";
  std::error_code error;
  if (const uintmax_t bytes = std::filesystem::file_size(output, error); !error) line += Size(bytes) + ", ";
  char time[32];
  std::snprintf(time, sizeof time, "%.2f s", seconds);
  return line + time + "; " + note;
}

}  // namespace smeartrace::cli
