// The walk: depth first in document order, carrying down the map, the viewport percentages are
// taken of, whether the subtree is drawn and whether it shows; at a <use>, the referenced element
// is walked in the <use>'s place. Maps are kept as a tree of levels so that each drawable's map
// is composed innermost first, the order the renderer has always multiplied in.
#include "paths/svg_render_tree.h"

#include <cstring>
#include <optional>
#include <unordered_map>

#include <svgpp/parser/transform_list.hpp>

#include "cli_error.h"
#include "paths/svg_shapes.h"
#include "paths/svg_style.h"
#include "paths/svg_viewport.h"

namespace smeartrace::cli {
namespace {

// Far beyond any drawing an editor saves; <use> chains that multiply past it are a trap.
constexpr size_t kMaxWalkedElements = 1'000'000;
// Deeper than editors nest groups by far (and than browsers' XML readers accept), shallow enough
// for the walk's recursion to stay well within a thread's stack.
constexpr int kMaxDepth = 1000;

const char* LocalName(const pugi::xml_node& node) {
  const char* name = node.name();
  const char* colon = std::strchr(name, ':');
  return colon ? colon + 1 : name;
}

bool Is(const char* name, const char* wanted) { return std::strcmp(name, wanted) == 0; }

struct TransformCollector {
  Affine matrix;
  void transform_matrix(const boost::array<double, 6>& m) { matrix = Affine{m[0], m[1], m[2], m[3], m[4], m[5]}; }
};

// The attribute with this local name, whatever its prefix (href and xlink:href).
const char* AttributeByLocalName(const pugi::xml_node& node, const char* local_name) {
  for (const pugi::xml_attribute& a : node.attributes()) {
    const char* colon = std::strchr(a.name(), ':');
    if (Is(colon ? colon + 1 : a.name(), local_name)) return a.value();
  }
  return nullptr;
}

bool IsAncestorOrSelf(const pugi::xml_node& ancestor, pugi::xml_node node) {
  for (; node; node = node.parent()) {
    if (node == ancestor) return true;
  }
  return false;
}

}  // namespace

struct SvgRenderTree::Walk {
  SvgRenderTree& tree;
  const pugi::xml_document& document;
  SvgStyleSheet sheet;
  std::unordered_map<std::string, pugi::xml_node> by_id;
  std::vector<pugi::xml_node> expanding;  // elements being drawn by a <use>, outermost first
  size_t walked = 0;

  // What a <use> passes to the element it draws.
  struct UseTarget {
    const char* width = nullptr;
    const char* height = nullptr;
  };

  int AddLevel(const Affine& map, int parent) {
    tree.levels_.push_back(Level{map, "", false, parent});
    return static_cast<int>(tree.levels_.size()) - 1;
  }
  int AddError(const std::string& error, bool with_file, int parent) {
    tree.levels_.push_back(Level{Affine{}, error, with_file, parent});
    return static_cast<int>(tree.levels_.size()) - 1;
  }

  int WithTransform(const pugi::xml_node& node, int level) {
    const pugi::xml_attribute attribute = node.attribute("transform");
    if (!attribute) return level;
    TransformCollector collector;
    try {
      const std::string value(attribute.value());
      svgpp::value_parser<svgpp::tag::type::transform_list, svgpp::number_type<double>>::parse(
          svgpp::tag::attribute::transform(), collector, value, svgpp::tag::source::attribute());
    } catch (const std::exception&) {
      return AddError("bad transform \"" + std::string(attribute.value()) + "\" on <" + node.name() + ">", false, level);
    }
    return AddLevel(collector.matrix, level);
  }

  // What the walk carries down to an element from the ones above it.
  struct State {
    int level = -1;
    ViewportSize viewport;
    bool rendered = true;
    bool hidden = false;  // display:none or a zero-size viewport on the way
    bool visible = true;
    int use = -1;
    int depth = 0;  // elements above, <use> references included
  };

  void Element(const pugi::xml_node& node, State state, const UseTarget* target) {
    if (node.type() != pugi::node_element) return;
    if (++walked > kMaxWalkedElements) {
      throw CliError(tree.file_ + ": its <use> references draw more than " + std::to_string(kMaxWalkedElements) +
                     " elements");
    }
    if (++state.depth > kMaxDepth) {
      throw CliError(tree.file_ + ": its elements nest more than " + std::to_string(kMaxDepth) + " deep");
    }
    const char* name = LocalName(node);
    if (sheet.Specified(node, "display") == "none") state.rendered = false, state.hidden = true;
    if (const std::optional<std::string> v = sheet.Specified(node, "visibility")) state.visible = *v == "visible";

    state.level = WithTransform(node, state.level);
    const bool root = node == document.document_element();
    if ((Is(name, "svg") && !root) || (Is(name, "symbol") && target)) {
      // A viewport of its own; a <use> gives a <symbol> or <svg> it draws its width and height.
      const bool symbol = Is(name, "symbol");
      const char* width = target && target->width ? target->width : symbol ? nullptr : node.attribute("width").value();
      const char* height =
          target && target->height ? target->height : symbol ? nullptr : node.attribute("height").value();
      try {
        const NestedViewport nested = NestedViewportMap(
            symbol ? nullptr : node.attribute("x").value(), symbol ? nullptr : node.attribute("y").value(), width,
            height, node.attribute("viewBox").value(), node.attribute("preserveAspectRatio").value(),
            state.viewport, symbol ? "a <symbol>" : "a nested <svg>");
        const ViewportMap& m = nested.map;
        state.level = AddLevel(Affine{m.scale_x, 0, 0, m.scale_y, m.translate_x, m.translate_y}, state.level);
        state.viewport = nested.size;
        if (!nested.drawn) state.rendered = false, state.hidden = true;
      } catch (const CliError& e) {
        state.level = AddError(e.what(), true, state.level);
        state.viewport = ViewportSize{};
      }
    } else if (Is(name, "symbol") || Is(name, "defs") || Is(name, "clipPath") || Is(name, "mask") ||
               Is(name, "marker") || Is(name, "pattern")) {
      state.rendered = false;  // drawn only where something refers to it
    }

    if (Is(name, "path") || IsBasicShape(name)) {
      tree.drawables_.push_back(Drawable{node, state.level, state.use, state.rendered, state.visible, state.hidden});
      return;
    }
    if (Is(name, "use")) {
      Use(node, state);
      return;
    }
    if (Is(name, "foreignObject")) return;
    for (const pugi::xml_node& child : node.children()) Element(child, state, nullptr);
  }

  void Use(const pugi::xml_node& node, State state) {
    try {
      const std::string element = "a <use>";
      const double x = PositionLength("x", node.attribute("x").value(), state.viewport.width, element);
      const double y = PositionLength("y", node.attribute("y").value(), state.viewport.height, element);
      state.level = AddLevel(Affine{1, 0, 0, 1, x, y}, state.level);
    } catch (const CliError& e) {
      state.level = AddError(e.what(), true, state.level);
    }
    tree.uses_.push_back(UseInstance{node, state.use, state.rendered});
    state.use = static_cast<int>(tree.uses_.size()) - 1;

    const char* href = AttributeByLocalName(node, "href");
    if (!href || href[0] != '#') return;  // only references inside the document are drawn
    const auto found = by_id.find(href + 1);
    if (found == by_id.end()) return;
    const pugi::xml_node referenced = found->second;
    // A reference to itself, an ancestor or an element being drawn already draws nothing.
    if (IsAncestorOrSelf(referenced, node)) return;
    for (const pugi::xml_node& e : expanding) {
      if (e == referenced) return;
    }
    const UseTarget target{*node.attribute("width").value() ? node.attribute("width").value() : nullptr,
                           *node.attribute("height").value() ? node.attribute("height").value() : nullptr};
    expanding.push_back(referenced);
    Element(referenced, state, &target);
    expanding.pop_back();
  }
};

SvgRenderTree::SvgRenderTree(const pugi::xml_document& document, const std::string& file) : file_(file) {
  Walk walk{*this, document, SvgStyleSheet(document), {}, {}, 0};
  document.find_node([&](const pugi::xml_node& node) {
    const char* id = node.attribute("id").value();
    if (node.type() == pugi::node_element && *id) walk.by_id.emplace(id, node);  // the first of an id counts
    return false;
  });

  // The root's viewBox and size; none when the root is not an <svg>.
  const pugi::xml_node root = document.document_element();
  int level = -1;
  ViewportSize viewport;
  if (Is(LocalName(root), "svg")) {
    const char* width = root.attribute("width").value();
    const char* height = root.attribute("height").value();
    const char* view_box = root.attribute("viewBox").value();
    try {
      const ViewportMap m = RootViewportMap(width, height, view_box, root.attribute("preserveAspectRatio").value());
      level = walk.AddLevel(Affine{m.scale_x, 0, 0, m.scale_y, m.translate_x, m.translate_y}, -1);
      viewport = RootViewportSize(width, height, view_box);
    } catch (const CliError& e) {
      level = walk.AddError(e.what(), true, -1);
    }
  } else {
    level = walk.AddLevel(Affine{}, -1);
  }
  walk.Element(root, Walk::State{level, viewport}, nullptr);
}

Affine SvgRenderTree::Transform(const Drawable& drawable) const {
  std::vector<int> chain;  // innermost first
  for (int i = drawable.level; i >= 0; i = levels_[i].parent) chain.push_back(i);
  // The root viewport's errors first, then the rest from the element outwards, as the renderer
  // has always checked them.
  const auto check = [&](int i) {
    if (!levels_[i].error.empty()) {
      throw CliError(levels_[i].with_file ? file_ + ": " + levels_[i].error : levels_[i].error);
    }
  };
  if (!chain.empty()) check(chain.back());
  for (int i : chain) check(i);
  // Innermost first, the outermost (the root viewport) applied last.
  Affine inner;
  for (size_t k = 0; k + 1 < chain.size(); ++k) inner = levels_[chain[k]].map.Then(inner);
  return chain.empty() ? inner : levels_[chain.back()].map.Then(inner);
}

bool SvgRenderTree::IsInside(int use, int outer) const {
  for (; use >= 0; use = uses_[use].outer_use) {
    if (use == outer) return true;
  }
  return false;
}

}  // namespace smeartrace::cli
