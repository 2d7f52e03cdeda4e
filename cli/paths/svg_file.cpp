// pugixml finds the element; SVG++ parses its transform lists (joined into one matrix per
// attribute), svg_viewport.cpp the root's viewBox and size, svg_path_data.cpp a path's data and
// svg_shapes.cpp a basic shape's outline.
// An affine map sends a cubic's control points to the control points of the mapped cubic, so
// transforming the vertices is exact.
#include "svg_file.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include <pugixml.hpp>
#include <svgpp/parser/transform_list.hpp>

#include "cli_error.h"
#include "paths/svg_path_data.h"
#include "paths/svg_shapes.h"
#include "paths/svg_viewport.h"

namespace smeartrace::cli {
namespace {

// x' = a x + c y + e, y' = b x + d y + f, as in SVG's matrix(a b c d e f).
struct Affine {
  double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;

  Affine Then(const Affine& inner) const {  // this * inner: inner applies first
    return Affine{a * inner.a + c * inner.b, b * inner.a + d * inner.b, a * inner.c + c * inner.d,
                  b * inner.c + d * inner.d, a * inner.e + c * inner.f + e, b * inner.e + d * inner.f + f};
  }
  void Apply(double& x, double& y) const {
    const double nx = a * x + c * y + e;
    y = b * x + d * y + f;
    x = nx;
  }
};

struct TransformCollector {
  Affine matrix;
  void transform_matrix(const boost::array<double, 6>& m) { matrix = Affine{m[0], m[1], m[2], m[3], m[4], m[5]}; }
};

Affine ParseTransform(const char* text, const pugi::xml_node& element) {
  TransformCollector collector;
  try {
    const std::string value(text);
    svgpp::value_parser<svgpp::tag::type::transform_list, svgpp::number_type<double>>::parse(
        svgpp::tag::attribute::transform(), collector, value, svgpp::tag::source::attribute());
  } catch (const std::exception&) {
    throw CliError("bad transform \"" + std::string(text) + "\" on <" + element.name() + ">");
  }
  return collector.matrix;
}

// The name without a prefix of the SVG namespace: "path" for svg:path.
const char* LocalName(const pugi::xml_node& node) {
  const char* name = node.name();
  const char* colon = std::strchr(name, ':');
  return colon ? colon + 1 : name;
}

bool IsElement(const pugi::xml_node& node, const char* local_name) {
  return node.type() == pugi::node_element && std::strcmp(LocalName(node), local_name) == 0;
}

bool IsPath(const pugi::xml_node& node) { return IsElement(node, "path"); }
bool IsShape(const pugi::xml_node& node) { return node.type() == pugi::node_element && IsBasicShape(LocalName(node)); }
bool IsDrawable(const pugi::xml_node& node) { return IsPath(node) || IsShape(node); }

// Containers whose content is drawn only where something refers to it (a clip path, a mask, a
// marker, a pattern, a symbol, anything under <defs>): not the stroke a user drew.
bool IsInReferencedContent(pugi::xml_node node) {
  for (node = node.parent(); node && node.type() == pugi::node_element; node = node.parent()) {
    for (const char* container : {"defs", "clipPath", "mask", "marker", "pattern", "symbol"}) {
      if (IsElement(node, container)) return true;
    }
  }
  return false;
}

// The root's viewBox and size as a transform; none when the root is not an <svg>.
Affine RootViewport(const pugi::xml_document& document) {
  const pugi::xml_node root = document.document_element();
  if (!IsElement(root, "svg")) return Affine{};
  const ViewportMap map = RootViewportMap(root.attribute("width").value(), root.attribute("height").value(),
                                          root.attribute("viewBox").value(),
                                          root.attribute("preserveAspectRatio").value());
  return Affine{map.scale_x, 0, 0, map.scale_y, map.translate_x, map.translate_y};
}

// The drawn elements of one kind that could be the mask, in document order (find_node walks
// depth first).
std::vector<pugi::xml_node> Candidates(const pugi::xml_document& document, bool (*kind)(const pugi::xml_node&)) {
  std::vector<pugi::xml_node> found;
  document.find_node([&](const pugi::xml_node& node) {
    if (kind(node) && !IsInReferencedContent(node)) found.push_back(node);
    return false;
  });
  return found;
}

std::string NoSuchId(const std::string& file, const pugi::xml_document& document, const std::string& id) {
  std::vector<std::string> ids;
  document.find_node([&](const pugi::xml_node& node) {
    if (IsDrawable(node) && *node.attribute("id").value()) ids.push_back(node.attribute("id").value());
    return false;
  });
  std::string message = file + " has no element with id \"" + id + "\"";
  if (ids.empty()) return message + " (its paths and shapes have no ids)";
  constexpr size_t kMostListed = 20;
  message += " (the ids of its paths and shapes: ";
  for (size_t i = 0; i < std::min(ids.size(), kMostListed); ++i) message += (i ? ", " : "") + ids[i];
  if (ids.size() > kMostListed) message += ", and " + std::to_string(ids.size() - kMostListed) + " more";
  return message + ")";
}

}  // namespace

SvgPath ReadSvgPath(const std::filesystem::path& file, const std::optional<std::string>& id) {
  pugi::xml_document document;
  const pugi::xml_parse_result parsed = document.load_file(file.c_str());
  if (parsed.status == pugi::status_file_not_found || parsed.status == pugi::status_io_error) {
    throw CliError("cannot read " + file.string() + ": " + parsed.description());
  }
  if (!parsed) {
    throw CliError("cannot parse " + file.string() + " at byte " + std::to_string(parsed.offset) + ": " +
                   parsed.description());
  }
  SvgPath result;
  pugi::xml_node path;
  if (id) {
    path = document.find_node([&](const pugi::xml_node& node) {
      return node.type() == pugi::node_element && std::strcmp(node.attribute("id").value(), id->c_str()) == 0;
    });
    if (!path) throw CliError(NoSuchId(file.string(), document, *id));
    if (!IsDrawable(path)) {
      throw CliError("element \"" + *id + "\" in " + file.string() + " is a <" + LocalName(path) +
                     ">, not a <path> or a basic shape");
    }
    result.candidate_count = 1;
  } else {
    // A <path> is what a mask is usually drawn as; a basic shape serves when there is none.
    std::vector<pugi::xml_node> candidates = Candidates(document, IsPath);
    if (candidates.empty()) candidates = Candidates(document, IsShape);
    if (candidates.empty()) {
      throw CliError(file.string() + " has no <path> element, nor a <line>, <polyline>, <polygon>, <rect>, <circle> "
                     "or <ellipse>, outside <defs>, <clipPath>, <mask>, <marker>, <pattern> and <symbol>");
    }
    path = candidates.front();
    result.candidate_count = candidates.size();
  }
  result.id = path.attribute("id").value();
  result.element = LocalName(path);
  std::vector<PF_PathVertex>& vertices = result.vertices;
  Affine transform;  // outermost first
  try {
    vertices = IsPath(path) ? ParseSvgPathData(path.attribute("d").value())
                            : BasicShapeVertices(LocalName(path), [&](const char* name) {
                                return path.attribute(name).value();
                              });
    transform = RootViewport(document);
  } catch (const CliError& e) {
    throw CliError(file.string() + ": " + e.what());
  }

  Affine inner;  // the element's and its ancestors' transforms, outermost ancestor first
  for (pugi::xml_node node = path; node && node.type() == pugi::node_element; node = node.parent()) {
    if (pugi::xml_attribute attribute = node.attribute("transform")) {
      inner = ParseTransform(attribute.value(), node).Then(inner);
    }
  }
  transform = transform.Then(inner);
  for (PF_PathVertex& v : vertices) {
    transform.Apply(v.x, v.y);
    transform.Apply(v.tan_in_x, v.tan_in_y);
    transform.Apply(v.tan_out_x, v.tan_out_y);
  }
  return result;
}

std::vector<PF_PathVertex> ReadSvgFilePath(const std::filesystem::path& file, const std::optional<std::string>& id) {
  return ReadSvgPath(file, id).vertices;
}

}  // namespace smeartrace::cli
