// An SVG document walked as a browser draws it: every <path> and basic shape with the map from
// its user units to CSS pixels (the transforms of its ancestors, nested <svg> viewports and
// <use> offsets on the way, the root viewport last), whether it is drawn at all (display, the
// containers drawn only by reference) and whether it shows (visibility, inherited). An element
// a <use> draws appears once more for each <use>, in the place the <use> puts it.
#pragma once

#include <string>
#include <vector>

#include <pugixml.hpp>

#include "paths/svg_affine.h"

namespace smeartrace::cli {

class SvgRenderTree {
 public:
  // One <use> element in one place it is drawn (a <use> inside a <use>d group is drawn once per
  // outer <use>).
  struct UseInstance {
    pugi::xml_node node;
    int outer_use = -1;  // the UseInstance drawing this one, -1 when it stands in the document
    bool rendered = true;
  };
  // A <path> or basic shape in one place it is drawn.
  struct Drawable {
    pugi::xml_node node;
    int level = -1;      // its map, see Transform
    int use = -1;        // the innermost UseInstance drawing it, -1 when it stands in the document
    bool rendered = true;  // false under display:none, a zero-size viewport, <defs>, <symbol> ...
    bool visible = true;   // false when its visibility (own or inherited) is hidden or collapse
    bool hidden = false;   // display:none (or a zero-size viewport) on the way: a hidden layer
  };

  // Walks the whole document. `file` names it in errors. Throws CliError when <use> references
  // make more than a million elements to walk, or elements nest more than 1000 deep. A malformed transform, viewport or <use> offset
  // is an error only when the chosen element lies under it (see Transform).
  SvgRenderTree(const pugi::xml_document& document, const std::string& file);

  const std::vector<Drawable>& drawables() const { return drawables_; }
  const std::vector<UseInstance>& uses() const { return uses_; }

  // The map from the drawable's user units to CSS pixels, composed from the innermost transform
  // outwards. Throws CliError for a malformed attribute on the way.
  Affine Transform(const Drawable& drawable) const;

  // Whether `use` is drawn by UseInstance `outer` or one drawn inside it.
  bool IsInside(int use, int outer) const;

 private:
  struct Level {
    Affine map;
    std::string error;  // the attribute on the way could not be read
    bool with_file = false;  // the error is reported with the file's name in front
    int parent = -1;
  };
  struct Walk;

  std::vector<Level> levels_;
  std::vector<UseInstance> uses_;
  std::vector<Drawable> drawables_;
  std::string file_;
};

}  // namespace smeartrace::cli
