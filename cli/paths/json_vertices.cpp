// nlohmann-json does the parsing; this file only checks the shape of the document.
#include "json_vertices.h"

#include <cmath>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "cli_error.h"

namespace smeartrace::cli {

std::vector<PF_PathVertex> ParseJsonVertices(std::string_view text, std::string_view source_name) {
  const std::string source(source_name);
  nlohmann::json document;
  try {
    document = nlohmann::json::parse(text);
  } catch (const nlohmann::json::parse_error& e) {
    throw CliError("cannot parse " + source + " as JSON at byte " + std::to_string(e.byte) + "");
  } catch (const nlohmann::json::out_of_range&) {
    // The parser's own refusal of a number beyond the double range (1e400) comes as this.
    throw CliError("cannot parse " + source + " as JSON: it holds a number too large to use");
  }
  if (!document.is_object() || !document.contains("vertices") || !document["vertices"].is_array()) {
    throw CliError(source + ": expected an object with a \"vertices\" array");
  }
  std::vector<PF_PathVertex> vertices;
  size_t index = 0;
  for (const nlohmann::json& entry : document["vertices"]) {
    const std::string where = source + ": vertex " + std::to_string(index);
    if (!entry.is_object()) throw CliError(where + " is not an object");
    auto number = [&](const char* key) {
      const auto it = entry.find(key);
      if (it == entry.end()) throw CliError(where + " has no \"" + key + "\"");
      if (!it->is_number()) throw CliError(where + ": \"" + key + "\" is not a number");
      const double value = it->get<double>();
      if (!std::isfinite(value)) throw CliError(where + ": \"" + key + "\" is too large");
      return value;
    };
    vertices.push_back(PF_PathVertex{number("x"), number("y"), number("tan_in_x"), number("tan_in_y"),
                                     number("tan_out_x"), number("tan_out_y")});
    ++index;
  }
  return vertices;
}

std::vector<PF_PathVertex> ReadJsonVertices(const std::filesystem::path& file) {
  std::ifstream stream(file, std::ios::binary);
  std::ostringstream text;
  if (!stream || !(text << stream.rdbuf())) throw CliError("cannot read " + file.string());
  return ParseJsonVertices(text.str(), file.string());
}

}  // namespace smeartrace::cli
