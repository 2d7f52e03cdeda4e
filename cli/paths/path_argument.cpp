// Dispatches on the argument's file extension; an existing file of another extension holds path
// data, and anything else is path data itself.
#include "path_argument.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "cli_error.h"
#include "paths/json_vertices.h"
#include "paths/svg_file.h"
#include "paths/svg_path_data.h"

namespace smeartrace::cli {
namespace {

// Far beyond the text of the longest path the vertex limit lets through.
constexpr uintmax_t kMaxPathDataFileBytes = 64u << 20;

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

// The argument as an .svg or .json file name, or as path data itself.
PathSource FromArgument(const std::string& argument, const std::optional<std::string>& svg_id, uint64_t max_vertices) {
  const bool is_svg = EndsWithNoCase(argument, ".svg");
  const bool is_json = EndsWithNoCase(argument, ".json");
  if (svg_id && !is_svg) throw UsageError("--path-id needs --path to name an .svg file");
  if ((is_svg || is_json) && !std::filesystem::is_regular_file(argument)) {
    throw CliError("cannot read path file " + argument + ": no such file");
  }

  PathSource source;
  std::vector<PF_PathVertex>& vertices = source.vertices;
  if (is_svg) {
    SvgPath path = ReadSvgPath(argument, svg_id);
    source.description = DescribeSvgPath(argument, path, svg_id.has_value());
    vertices = std::move(path.vertices);
  } else if (is_json) {
    vertices = ReadJsonVertices(argument);
    source.description = argument;
  } else {
    vertices = ParseSvgPathData(argument);
    source.description = "path data";
  }
  if (vertices.size() < 2) throw CliError("the path has no segment: it needs a start point and at least one more");
  if (vertices.size() > max_vertices) {
    throw CliError("the path has " + std::to_string(vertices.size()) + " vertices, more than the limit of " +
                   std::to_string(max_vertices) + " (raise it with --max-path-vertices)");
  }
  return source;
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
  if (!is_svg && !is_json && std::filesystem::is_regular_file(argument, error)) {
    if (std::filesystem::file_size(argument, error) > kMaxPathDataFileBytes) {
      throw CliError("cannot read path file " + argument + ": larger than 64 MiB");
    }
    std::ifstream in(argument, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in && !in.eof()) throw CliError("cannot read path file " + argument);
    try {
      return PathSource{FromArgument(text, svg_id, max_vertices).vertices, argument + " (path data)"};
    } catch (const CliError& e) {
      throw CliError(argument + ": " + e.what(), e.exit_status());
    }
  }
  return FromArgument(argument, svg_id, max_vertices);
}

}  // namespace smeartrace::cli
