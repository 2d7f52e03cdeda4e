// Dispatches on what the argument names: an .svg or .json file by its extension, an existing
// file of another extension by its content (an SVG document, a JSON one, or path data; a binary
// file is refused by kind), and anything else is path data itself.
#include "path_argument.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string_view>

#include "cli_error.h"
#include "paths/file_kind.h"
#include "paths/json_vertices.h"
#include "paths/svg_file.h"
#include "svg_path_data.h"

namespace smeartrace::cli {
namespace {

namespace fs = std::filesystem;

// Far beyond the text of the longest path the vertex limit lets through.
constexpr uintmax_t kMaxPathDataFileBytes = 64u << 20;
// Enough to tell a binary file from text: signatures are a few bytes, and a binary header has a
// control byte well within its first kilobyte.
constexpr size_t kSniffedBytes = 1024;
// A text editor may start a UTF-8 file with it; it is not part of the text.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool EndsWithNoCase(const std::string& text, const std::string& suffix) {
  if (text.size() < suffix.size()) return false;
  return std::equal(suffix.rbegin(), suffix.rend(), text.rbegin(),
                    [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); });
}

// Names the chosen path so that a document with several says which one the render used.
std::string DescribeSvgPath(const std::string& file, const SvgPath& path, bool chosen_by_id) {
  const bool is_path = path.element == "path";
  const std::string kind = is_path ? "" : "<" + path.element + "> ";
  std::string text = file + (path.id.empty() ? ", a " + (is_path ? std::string("path ") : kind) + "without id"
                                             : ", " + kind + "id \"" + path.id + "\"");
  if (!chosen_by_id && path.candidate_count > 1) {
    text += " (the first of " + std::to_string(path.candidate_count) + (is_path ? " paths)" : " shapes)");
  }
  return text;
}

// What the argument is read as.
enum class PathKind { kSvgFile, kJsonFile, kData };

// The argument as an .svg or .json file name, or as path data itself.
PathSource FromArgument(const std::string& argument, PathKind kind, const std::optional<std::string>& svg_id,
                        uint64_t max_vertices) {
  if (svg_id && kind != PathKind::kSvgFile) throw UsageError("--path-id needs --path to name an .svg file");

  PathSource source;
  std::vector<PF_PathVertex>& vertices = source.vertices;
  if (kind == PathKind::kSvgFile) {
    SvgPath path = ReadSvgPath(argument, svg_id);
    source.description = DescribeSvgPath(argument, path, svg_id.has_value());
    vertices = std::move(path.vertices);
  } else if (kind == PathKind::kJsonFile) {
    vertices = ReadJsonVertices(argument);
    source.description = argument;
  } else {
    try {
      vertices = path_data::ParseSvgPathData(argument);
    } catch (const path_data::PathDataError& e) {
      throw CliError(e.what());
    }
    source.description = "path data";
  }
  if (vertices.size() < 2) throw CliError("the path has no segment: it needs a start point and at least one more");
  if (vertices.size() > max_vertices) {
    throw CliError("the path has " + std::to_string(vertices.size()) + " vertices, more than the limit of " +
                   std::to_string(max_vertices) + " (raise it with --max-path-vertices)");
  }
  return source;
}

// A name that cannot be path data: it has a slash (path data never does) or ends in an
// extension (a dot and a word of two or more characters starting with a letter, as "masks.sv";
// one letter after a dot, "5.Z", is as likely a number and a command).
bool LooksLikeFileName(const std::string& argument) {
  if (argument.find('/') != std::string::npos) return true;
  const size_t dot = argument.rfind('.');
  if (dot == std::string::npos || dot + 2 >= argument.size()) return false;
  if (!std::isalpha(static_cast<unsigned char>(argument[dot + 1]))) return false;
  return std::all_of(argument.begin() + dot + 1, argument.end(),
                     [](char c) { return std::isalnum(static_cast<unsigned char>(c)); });
}

// Why an existing name that is not a regular file cannot be read as one.
std::string NotAFile(fs::file_type type) {
  switch (type) {
    case fs::file_type::directory: return "it is a directory";
    case fs::file_type::character:
    case fs::file_type::block: return "it is a device, not a file";
    case fs::file_type::fifo: return "it is a pipe, not a file";
    case fs::file_type::socket: return "it is a socket, not a file";
    default: return "it is not a regular file";
  }
}

// The first character of the text that is not white space (after a UTF-8 byte order mark).
char FirstNonSpace(const std::string& text) {
  size_t i = text.starts_with(kByteOrderMark) ? kByteOrderMark.size() : 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  return i < text.size() ? text[i] : '\0';
}

}  // namespace

std::vector<PF_PathVertex> LoadPathArgument(const std::string& argument, const std::optional<std::string>& svg_id,
                                            uint64_t max_vertices) {
  return LoadPath(argument, svg_id, max_vertices).vertices;
}

PathSource LoadPath(const std::string& argument, const std::optional<std::string>& svg_id, uint64_t max_vertices) {
  const bool is_svg = EndsWithNoCase(argument, ".svg");
  const bool is_json = EndsWithNoCase(argument, ".json");
  std::error_code error;
  const fs::file_status status = argument.empty() ? fs::file_status{} : fs::status(argument, error);
  if (!fs::exists(status)) {
    if (is_svg || is_json) throw CliError("cannot read path file " + argument + ": no such file");
    try {
      return FromArgument(argument, PathKind::kData, svg_id, max_vertices);
    } catch (const CliError& e) {
      // Neither path data nor an existing file: a mistyped file name is the likelier slip.
      if (e.exit_status() == kExitFailure && LooksLikeFileName(argument)) {
        throw CliError("cannot read path file " + argument + ": no such file");
      }
      throw;
    }
  }
  if (!fs::is_regular_file(status)) throw CliError("cannot read path file " + argument + ": " + NotAFile(status.type()));
  if (is_svg) return FromArgument(argument, PathKind::kSvgFile, svg_id, max_vertices);
  if (is_json) return FromArgument(argument, PathKind::kJsonFile, svg_id, max_vertices);

  // Another extension: told by its content.
  if (fs::file_size(argument, error) > kMaxPathDataFileBytes) {
    throw CliError("cannot read path file " + argument + ": larger than 64 MiB");
  }
  std::ifstream in(argument, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!in && !in.eof()) throw CliError("cannot read path file " + argument);
  if (const std::string kind = NonTextKind(std::string_view(text).substr(0, kSniffedBytes)); !kind.empty()) {
    throw CliError(argument + ": not a path file (it reads as " + kind + ")");
  }
  const char first = FirstNonSpace(text);
  if (first == '<') return FromArgument(argument, PathKind::kSvgFile, svg_id, max_vertices);
  if (first == '{') return FromArgument(argument, PathKind::kJsonFile, svg_id, max_vertices);
  const std::string data = text.starts_with(kByteOrderMark) ? text.substr(kByteOrderMark.size()) : text;
  try {
    return PathSource{FromArgument(data, PathKind::kData, svg_id, max_vertices).vertices, argument + " (path data)"};
  } catch (const CliError& e) {
    throw CliError(argument + ": " + e.what(), e.exit_status());
  }
}

}  // namespace smeartrace::cli
