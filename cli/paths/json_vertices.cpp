// nlohmann-json does the parsing; this file only checks the shape of the document.
#include "json_vertices.h"

#include <cmath>
#include <fstream>
#include <optional>
#include <sstream>

#include <nlohmann/json.hpp>

#include "cli_error.h"

namespace smeartrace::cli {

// Builds one vertex per entry of the "vertices" array, in order; an empty array returns an empty
// list here, and every shape error throws CliError naming the source and, inside the array, the
// vertex index.
std::vector<PF_PathVertex> ParseJsonVertices(std::string_view text, std::string_view source_name) {
  const std::string source(source_name);
  nlohmann::json document;
  try {
    document = nlohmann::json::parse(text);
  } catch (const nlohmann::json::parse_error& e) {
    // `e.byte` is the parser's position of the error in `text`, so the message points at where the
    // JSON went wrong.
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
    // A missing key gives nullopt, so each caller decides whether it is required; a present value
    // must be a finite number or it throws.
    auto number = [&](const char* key) -> std::optional<double> {
      const auto it = entry.find(key);
      if (it == entry.end()) return std::nullopt;
      if (!it->is_number()) throw CliError(where + ": \"" + key + "\" is not a number");
      const double value = it->get<double>();
      if (!std::isfinite(value)) throw CliError(where + ": \"" + key + "\" is too large");
      return value;
    };
    auto required = [&](const char* key) {
      const std::optional<double> value = number(key);
      if (!value) throw CliError(where + " has no \"" + key + "\"");
      return *value;
    };
    // "x" and "y" are read first because the handle defaults below fall back to them.
    const double x = required("x"), y = required("y");
    // A handle left out lies on its vertex (a corner there); half a handle is a mistake.
    auto handle = [&](const char* key_x, const char* key_y, double& hx, double& hy) {
      const std::optional<double> given_x = number(key_x), given_y = number(key_y);
      if (given_x.has_value() != given_y.has_value()) {
        throw CliError(where + " has \"" + (given_x ? key_x : key_y) + "\" without \"" + (given_x ? key_y : key_x) +
                       "\"");
      }
      // For example, {"x": 3, "y": 4} with no "tan_out_x" and no "tan_out_y" gives a tan_out of
      // (3, 4).
      hx = given_x.value_or(x), hy = given_y.value_or(y);
    };
    // Every handle starts on the vertex; handle() then overwrites only the pairs that are given.
    PF_PathVertex vertex{x, y, x, y, x, y};
    handle("tan_in_x", "tan_in_y", vertex.tan_in_x, vertex.tan_in_y);
    handle("tan_out_x", "tan_out_y", vertex.tan_out_x, vertex.tan_out_y);
    vertices.push_back(vertex);
    ++index;
  }
  return vertices;
}

std::vector<PF_PathVertex> ReadJsonVertices(const std::filesystem::path& file) {
  std::ifstream stream(file, std::ios::binary);
  std::ostringstream text;
  // Inserting rdbuf() sets failbit when it copies no characters, so an empty file also ends up
  // here as "cannot read".
  if (!stream || !(text << stream.rdbuf())) throw CliError("cannot read " + file.string());
  return ParseJsonVertices(text.str(), file.string());
}

}  // namespace smeartrace::cli
