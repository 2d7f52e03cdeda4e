// pugixml reads the document, svg_render_tree.cpp walks it as a browser draws it (styles,
// transforms, viewports, <use>), the path-data library parses a path's data and svg_shapes.cpp
// a basic shape's outline; this file chooses the element and maps its vertices.
#include "svg_file.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "cli_error.h"
#include "paths/svg_render_tree.h"
#include "paths/svg_shapes.h"
#include "svg_path_data.h"

namespace smeartrace::cli {
namespace {

using Drawable = SvgRenderTree::Drawable;

// The name without a prefix of the SVG namespace: "path" for svg:path.
const char* LocalName(const pugi::xml_node& node) {
  const char* name = node.name();
  const char* colon = std::strchr(name, ':');
  return colon ? colon + 1 : name;
}

bool IsPath(const pugi::xml_node& node) { return std::strcmp(LocalName(node), "path") == 0; }
bool IsUse(const pugi::xml_node& node) { return std::strcmp(LocalName(node), "use") == 0; }
bool IsDrawable(const pugi::xml_node& node) {
  return node.type() == pugi::node_element && (IsPath(node) || IsBasicShape(LocalName(node)));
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

// Of the places an element (or a <use>) is drawn, the one the user means by its id: where it
// stands in the document when it is drawn there, else the first <use> that draws it, else where
// it stands (under <defs>, say), undrawn.
template <class Instance, class Standing>
const Instance* ChosenPlace(const std::vector<Instance>& places, const pugi::xml_node& node, Standing stands) {
  const Instance* first_drawn = nullptr;
  const Instance* standing = nullptr;
  for (const Instance& place : places) {
    if (place.node != node) continue;
    if (stands(place) && place.rendered) return &place;
    if (!first_drawn && place.rendered) first_drawn = &place;
    if (!standing && stands(place)) standing = &place;
  }
  return first_drawn ? first_drawn : standing;
}

// The first drawable of `kind` among the candidates that is drawn and shows; how many there are.
const Drawable* FirstShown(const std::vector<const Drawable*>& candidates, bool paths, size_t& count) {
  const Drawable* first = nullptr;
  count = 0;
  for (const Drawable* d : candidates) {
    if (IsPath(d->node) != paths || !d->rendered || !d->visible) continue;
    if (!first) first = d;
    ++count;
  }
  return first;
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
  const SvgRenderTree tree(document, file.string());
  std::vector<const Drawable*> all;
  for (const Drawable& d : tree.drawables()) all.push_back(&d);

  SvgPath result;
  const Drawable* chosen = nullptr;
  pugi::xml_node named;
  if (id) {
    named = document.find_node([&](const pugi::xml_node& node) {
      return node.type() == pugi::node_element && std::strcmp(node.attribute("id").value(), id->c_str()) == 0;
    });
    if (!named) throw CliError(NoSuchId(file.string(), document, *id));
    if (IsUse(named)) {
      // The first path (else shape) the <use> draws, in the place it draws it.
      const SvgRenderTree::UseInstance* use = ChosenPlace(
          tree.uses(), named, [](const SvgRenderTree::UseInstance& u) { return u.outer_use < 0; });
      if (!use) throw CliError("element \"" + *id + "\" in " + file.string() + " is not part of the drawing");
      const int index = static_cast<int>(use - tree.uses().data());
      std::vector<const Drawable*> inside;
      for (const Drawable* d : all) {
        if (tree.IsInside(d->use, index)) inside.push_back(d);
      }
      size_t count = 0;
      chosen = FirstShown(inside, true, count);
      if (!chosen) chosen = FirstShown(inside, false, count);
      if (!chosen) {
        const auto path = std::find_if(inside.begin(), inside.end(), [](const Drawable* d) { return IsPath(d->node); });
        chosen = path != inside.end() ? *path : inside.empty() ? nullptr : inside.front();
      }
      if (!chosen) {
        throw CliError("the <use> \"" + *id + "\" in " + file.string() + " draws no <path> or basic shape");
      }
    } else if (IsDrawable(named)) {
      chosen = ChosenPlace(tree.drawables(), named, [](const Drawable& d) { return d.use < 0; });
      if (!chosen) throw CliError("element \"" + *id + "\" in " + file.string() + " is not part of the drawing");
    } else {
      throw CliError("element \"" + *id + "\" in " + file.string() + " is a <" + LocalName(named) +
                     ">, not a <path>, a basic shape or a <use>");
    }
    result.candidate_count = 1;
  } else {
    // A <path> is what a mask is usually drawn as; a basic shape serves when there is none.
    chosen = FirstShown(all, true, result.candidate_count);
    if (!chosen) chosen = FirstShown(all, false, result.candidate_count);
    if (!chosen) {
      const size_t hidden = std::count_if(all.begin(), all.end(), [](const Drawable* d) {
        return d->use < 0 && (d->hidden || !d->visible);
      });
      std::string message = file.string() +
                            " has no <path> element, nor a <line>, <polyline>, <polygon>, <rect>, <circle> "
                            "or <ellipse>, outside <defs>, <clipPath>, <mask>, <marker>, <pattern> and <symbol>";
      if (hidden > 0) {
        message += ", that is drawn (" + std::to_string(hidden) + " hidden by display or visibility; name one with " +
                   "--path-id to use it)";
      }
      throw CliError(message);
    }
  }
  const pugi::xml_node element = named && !IsUse(named) ? named : chosen->node;
  result.id = named ? named.attribute("id").value() : element.attribute("id").value();
  result.element = LocalName(named ? named : element);
  std::vector<PF_PathVertex>& vertices = result.vertices;
  Affine transform;
  try {
    vertices = IsPath(chosen->node) ? path_data::ParseSvgPathData(chosen->node.attribute("d").value())
                                    : BasicShapeVertices(LocalName(chosen->node), [&](const char* name) {
                                        return chosen->node.attribute(name).value();
                                      });
  } catch (const CliError& e) {
    throw CliError(file.string() + ": " + e.what());
  } catch (const path_data::PathDataError& e) {
    throw CliError(file.string() + ": " + e.what());
  }
  transform = tree.Transform(*chosen);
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
