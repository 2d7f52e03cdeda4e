// Whether an SVG element is drawn as its style says: the display and visibility properties from
// its style attribute, the document's <style> sheets and its presentation attributes, cascaded
// as a browser does (the style attribute first, then the sheets' rules by specificity and order,
// !important ahead of both; the presentation attribute last). Inkscape hides a layer with
// style="display:none", other editors with a class whose rule says so.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <pugixml.hpp>

namespace smeartrace::cli {

class SvgStyleSheet {
 public:
  // The rules of every <style> element of the document. Rules are kept for display and
  // visibility only; selectors are element names, classes, ids and *, compounded ("path.a#b")
  // and joined by descendant or child combinators; a rule with any other selector (attributes,
  // pseudo-classes, siblings) is left out, and at-rules (@media, @import) are skipped.
  explicit SvgStyleSheet(const pugi::xml_document& document);

  // The element's own specified value of `property` ("display" or "visibility"), lower case,
  // without !important; nothing when nothing sets it or it says "inherit".
  std::optional<std::string> Specified(const pugi::xml_node& element, const std::string& property) const;

 private:
  struct Compound {
    std::string element;  // empty for any
    std::string id;
    std::vector<std::string> classes;
  };
  struct Selector {
    std::vector<Compound> compounds;  // left to right
    std::vector<bool> child;          // child[i]: compounds[i] and [i + 1] joined by '>'
    int specificity = 0;              // ids, classes and element names, a byte each, ids highest
  };
  struct Rule {
    Selector selector;
    std::string property, value;
    bool important = false;
    size_t order = 0;
  };

  void ReadSheet(const std::string& text);
  static bool Matches(const Compound& compound, const pugi::xml_node& element);
  static bool Matches(const Selector& selector, const pugi::xml_node& element);

  std::vector<Rule> rules_;
};

}  // namespace smeartrace::cli
