// A small reader of CSS: enough of the grammar to find the display and visibility rules that
// vector editors write into <style> (".st0{display:none;}"), and the cascade that decides
// between those, the style attribute and the presentation attribute.
#include "paths/svg_style.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <tuple>

namespace smeartrace::cli {
namespace {

// Strips a namespace prefix at the first colon, so "svg:style" gives "style"; a name without a
// colon comes back unchanged.
const char* LocalName(const char* name) {
  const char* colon = std::strchr(name, ':');
  return colon ? colon + 1 : name;
}

std::string Lower(std::string text) {
  // The cast to unsigned char keeps bytes above 127 out of the negative range that std::tolower
  // does not accept; only ASCII letters change.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Whitespace is the CSS set (space, tab, CR, LF, form feed); text that is empty or all whitespace
// gives "".
std::string Trim(const std::string& text) {
  const size_t begin = text.find_first_not_of(" \t\r\n\f");
  if (begin == std::string::npos) return "";
  return text.substr(begin, text.find_last_not_of(" \t\r\n\f") - begin + 1);
}

std::string WithoutComments(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size();) {
    if (text.compare(i, 2, "/*") == 0) {
      const size_t end = text.find("*/", i + 2);
      if (end == std::string::npos) break;
      i = end + 2;
      out += ' ';
    } else {
      out += text[i++];
    }
  }
  return out;
}

struct Declaration {
  std::string property, value;
  bool important = false;
};

// "display:none; fill:red !important" as declarations, names and values in lower case.
std::vector<Declaration> Declarations(const std::string& block) {
  std::vector<Declaration> out;
  size_t start = 0;
  // Using <= lets the text after the last ';' be read as an item too; for "display:none;" the
  // second pass takes the empty item at 13, and start becomes 14 and ends the loop.
  while (start <= block.size()) {
    size_t end = block.find(';', start);
    if (end == std::string::npos) end = block.size();
    const std::string item = block.substr(start, end - start);
    start = end + 1;
    const size_t colon = item.find(':');
    // Items without a colon, such as the empty one after a trailing ';', are skipped.
    if (colon == std::string::npos) continue;
    // Only the first colon splits, so a value may itself hold colons.
    Declaration d{Lower(Trim(item.substr(0, colon))), Lower(Trim(item.substr(colon + 1)))};
    // Text after '!' sets important only when it trims to "important" ("none ! important" gives
    // "none", important), but the '!' part is dropped from the value either way.
    if (const size_t bang = d.value.find('!'); bang != std::string::npos) {
      d.important = Trim(d.value.substr(bang + 1)) == "important";
      d.value = Trim(d.value.substr(0, bang));
    }
    if (!d.property.empty() && !d.value.empty()) out.push_back(std::move(d));
  }
  return out;
}

// A backslash and any byte with the high bit set also count as name characters, so escapes and
// UTF-8 bytes stay inside a name.
bool IsNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '\\' || (c & 0x80); }

}  // namespace

SvgStyleSheet::SvgStyleSheet(const pugi::xml_document& document) {
  // The predicate always returns false, so find_node walks the whole tree and every <style>
  // element is read, in document order; that order later breaks ties between rules.
  document.find_node([&](const pugi::xml_node& node) {
    if (node.type() == pugi::node_element && std::strcmp(LocalName(node.name()), "style") == 0) {
      std::string text;
      for (const pugi::xml_node& child : node.children()) {
        // Only text and CDATA children are joined; other child nodes are ignored.
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) text += child.value();
      }
      ReadSheet(WithoutComments(text));
    }
    return false;
  });
}

void SvgStyleSheet::ReadSheet(const std::string& text) {
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    if (i >= text.size()) break;
    // The "<!--" and "-->" markers that may wrap a sheet are stepped over as if they were
    // whitespace.
    if (text.compare(i, 4, "<!--") == 0 || text.compare(i, 3, "-->") == 0) {
      i += text[i] == '<' ? 4 : 3;
      continue;
    }
    // Whichever of '{' or ';' comes first decides whether what starts at i is a block or a
    // statement ended by ';'.
    const size_t open = text.find_first_of("{;", i);
    if (open == std::string::npos) break;
    if (text[i] == '@' && text[open] == ';') {  // @import, @charset
      i = open + 1;
      continue;
    }
    if (text[open] == ';') {  // a stray declaration outside a block
      i = open + 1;
      continue;
    }
    // The block's end, nested blocks (an @media's rules) included.
    size_t close = open + 1;
    // When the loop ends, close is one past the matching '}'; with unbalanced braces it stops at
    // the end of the text.
    for (int depth = 1; close < text.size() && depth > 0; ++close) {
      depth += text[close] == '{' ? 1 : text[close] == '}' ? -1 : 0;
    }
    const std::string prelude = text.substr(i, open - i);
    // The length leaves out both braces: for "a{x}" open is 1 and close is 4, so one character,
    // "x". For "a{" the subtraction wraps around, and the guard turns it into an empty block.
    const std::string block = text.substr(open + 1, close - open - 2 < text.size() ? close - open - 2 : 0);
    i = close;
    // An empty prelude (text starting with '{') reads '\0' here and goes on, to be rejected as an
    // empty selector.
    if (prelude[0] == '@') continue;  // @media and the like: their rules depend on the medium

    std::vector<Declaration> declarations = Declarations(block);
    // Only display and visibility survive; a block that sets neither adds no rule.
    std::erase_if(declarations, [](const Declaration& d) { return d.property != "display" && d.property != "visibility"; });
    if (declarations.empty()) continue;

    size_t from = 0;
    // Each comma-separated selector is read on its own, and every declaration of the block becomes
    // a separate rule for it.
    while (from <= prelude.size()) {
      size_t comma = prelude.find(',', from);
      if (comma == std::string::npos) comma = prelude.size();
      const std::string text_of_selector = Trim(prelude.substr(from, comma - from));
      from = comma + 1;

      Selector selector;
      // An empty selector, as in "a,,b" or after a trailing comma, is rejected.
      bool supported = !text_of_selector.empty();
      bool child_next = false;
      int ids = 0, classes = 0, names = 0;
      for (size_t k = 0; supported && k < text_of_selector.size();) {
        const char c = text_of_selector[k];
        if (std::isspace(static_cast<unsigned char>(c))) {
          ++k;
          continue;
        }
        if (c == '>') {
          // A '>' with no compound before it, or right after another '>', makes the selector
          // unsupported.
          if (selector.compounds.empty() || child_next) supported = false;
          child_next = true;
          ++k;
          continue;
        }
        Compound compound;
        bool any = false;
        while (k < text_of_selector.size() && !std::isspace(static_cast<unsigned char>(text_of_selector[k])) &&
               text_of_selector[k] != '>') {
          const char lead = text_of_selector[k];
          // '*' matches any element and adds nothing to specificity.
          if (lead == '*') {
            ++k;
            any = true;
            continue;
          }
          const bool id = lead == '#', cls = lead == '.';
          if (!id && !cls && !IsNameChar(lead)) {
            supported = false;  // [attribute], :pseudo, + and ~
            break;
          }
          const size_t name_from = k + (id || cls ? 1 : 0);
          size_t name_end = name_from;
          while (name_end < text_of_selector.size() && IsNameChar(text_of_selector[name_end])) ++name_end;
          // A bare '#' or '.' with no name after it rejects the selector.
          if (name_end == name_from) {
            supported = false;
            break;
          }
          const std::string name = text_of_selector.substr(name_from, name_end - name_from);
          if (id) compound.id = name, ++ids;
          else if (cls) compound.classes.push_back(name), ++classes;
          else compound.element = name, ++names;
          any = true;
          k = name_end;
        }
        if (!any) supported = false;
        // The flag is pushed only between compounds, so child always holds one entry fewer than
        // compounds.
        if (!selector.compounds.empty()) selector.child.push_back(child_next);
        child_next = false;
        selector.compounds.push_back(std::move(compound));
      }
      // A selector ending in '>' is rejected as well.
      if (!supported || child_next || selector.compounds.empty()) continue;
      // Each count is capped at 255 so that it cannot carry into the byte above: "g.a.b > path"
      // has 0 ids, 2 classes and 2 names, giving 0x000202 = 514, while "#x" gives 0x010000 = 65536
      // and outranks any number of classes.
      selector.specificity = (std::min(ids, 255) << 16) | (std::min(classes, 255) << 8) | std::min(names, 255);
      for (const Declaration& d : declarations) {
        // order is the rule's index in rules_ and grows with each rule, so later rules get larger
        // values.
        rules_.push_back(Rule{selector, d.property, d.value, d.important, rules_.size()});
      }
    }
  }
}

bool SvgStyleSheet::Matches(const Compound& compound, const pugi::xml_node& element) {
  if (element.type() != pugi::node_element) return false;
  // Element names are compared with the element's local name, case for case.
  if (!compound.element.empty() && compound.element != LocalName(element.name())) return false;
  if (!compound.id.empty() && compound.id != element.attribute("id").value()) return false;
  if (!compound.classes.empty()) {
    std::vector<std::string> own;
    // The class attribute is split on whitespace, and every class of the compound must be among
    // its entries.
    const std::string list = element.attribute("class").value();
    for (size_t i = 0; i < list.size();) {
      while (i < list.size() && std::isspace(static_cast<unsigned char>(list[i]))) ++i;
      size_t end = i;
      while (end < list.size() && !std::isspace(static_cast<unsigned char>(list[end]))) ++end;
      if (end > i) own.push_back(list.substr(i, end - i));
      i = end;
    }
    for (const std::string& c : compound.classes) {
      if (std::find(own.begin(), own.end(), c) == own.end()) return false;
    }
  }
  return true;
}

bool SvgStyleSheet::Matches(const Selector& selector, const pugi::xml_node& element) {
  // Right to left: the last compound is the element itself; each earlier one a parent (after
  // '>') or any ancestor, taken as near as it matches.
  size_t i = selector.compounds.size() - 1;
  // The selector always has at least one compound, since ReadSheet drops empty ones.
  if (!Matches(selector.compounds[i], element)) return false;
  pugi::xml_node at = element;
  while (i > 0) {
    // child[i - 1] says whether compounds[i - 1] and compounds[i] were joined by '>'.
    const bool child = selector.child[i - 1];
    --i;
    at = at.parent();
    if (child) {
      if (!Matches(selector.compounds[i], at)) return false;
      continue;
    }
    while (at && !Matches(selector.compounds[i], at)) at = at.parent();
    if (!at) return false;
  }
  return true;
}

std::optional<std::string> SvgStyleSheet::Specified(const pugi::xml_node& element, const std::string& property) const {
  std::optional<std::string> inline_normal, inline_important;
  // Within each importance the last declaration of the property in the style attribute wins.
  for (const Declaration& d : Declarations(element.attribute("style").value())) {
    if (d.property != property) continue;
    (d.important ? inline_important : inline_normal) = d.value;
  }
  // The winning sheet rule: important first, then the highest specificity, then the latest.
  const Rule* best = nullptr;
  for (const Rule& rule : rules_) {
    if (rule.property != property || !Matches(rule.selector, element)) continue;
    // Tuples compare importance, then specificity, then order. Since order is unique, >= hands an
    // equal importance and specificity to the later rule: a ".a" rule (256) beats a "path" rule
    // (1) whatever their order.
    if (!best || std::make_tuple(rule.important, rule.selector.specificity, rule.order) >=
                     std::make_tuple(best->important, best->selector.specificity, best->order)) {
      best = &rule;
    }
  }
  std::optional<std::string> value;
  // Inline !important beats sheet !important, which beats a normal inline value, then a normal
  // sheet rule, and the presentation attribute comes last.
  if (inline_important) value = inline_important;
  else if (best && best->important) value = best->value;
  else if (inline_normal) value = inline_normal;
  else if (best) value = best->value;
  else if (const pugi::xml_attribute attribute = element.attribute(property.c_str())) value = Lower(Trim(attribute.value()));
  // Only the presentation attribute can give "" (when blank), because Declarations drops empty
  // values.
  if (value == "inherit" || value == "") return std::nullopt;
  return value;
}

}  // namespace smeartrace::cli
