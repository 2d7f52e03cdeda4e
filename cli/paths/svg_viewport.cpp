// SVG++ parses the lengths (with their units), the viewBox and preserveAspectRatio, and
// computes the fitting; this file only decides which viewport size applies.
#include "svg_viewport.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include <svgpp/parser/length.hpp>
#include <svgpp/parser/misc.hpp>
#include <svgpp/utility/calculate_viewbox_transform.hpp>

#include "cli_error.h"

namespace smeartrace::cli {
namespace {

// This names the root element in error messages.
constexpr const char* kRoot = "the root <svg>";

// A null pointer and an empty string both count as an absent attribute.
bool Given(const char* text) { return text && *text; }

// Builds a message such as: bad width "abc" on the root <svg>: malformed; the callers throw it.
CliError Malformed(const char* attribute, const char* text, const std::string& why = "malformed",
                   const std::string& element = kRoot) {
  return CliError(std::string("bad ") + attribute + " \"" + text + "\" on " + element + ": " + why);
}

struct LengthCollector {
  double value = 0;
  template <class Tag>
  void set(Tag, double v) { value = v; }
};

// A length in CSS pixels (user units, px, or an absolute unit at 96 px to the inch).
template <class AttributeTag>
double ParseLength(AttributeTag tag, const char* attribute, const char* text, const std::string& element) {
  LengthCollector collector;
  try {
    // svgpp reports a parse error as an exception, which becomes a CliError naming the attribute.
    svgpp::value_parser<svgpp::tag::type::length, svgpp::number_type<double>>::parse(
        tag, collector, std::string(text), svgpp::tag::source::attribute());
  } catch (const std::exception&) {
    throw Malformed(attribute, text, "use a number with mm, cm, in, pt, pc or px", element);
  }
  // Numbers that overflow, such as "1e400", are rejected; negative lengths pass here.
  if (!std::isfinite(collector.value)) throw Malformed(attribute, text, "it is too large", element);
  return collector.value;
}

// A size in CSS pixels; nothing for an absent or percentage size, which names no absolute size.
template <class AttributeTag>
std::optional<double> ParseSize(AttributeTag tag, const char* attribute, const char* text) {
  // Any '%' ends things before parsing, so "50%" gives nothing instead of a parse error.
  if (!Given(text) || std::strchr(text, '%')) return std::nullopt;
  LengthCollector collector;
  try {
    svgpp::value_parser<svgpp::tag::type::length, svgpp::number_type<double>>::parse(
        tag, collector, std::string(text), svgpp::tag::source::attribute());
  } catch (const std::exception&) {
    throw Malformed(attribute, text, "use a number with mm, cm, in, pt, pc or px");
  }
  // The !(> 0) form also catches NaN; infinity passes this test and is caught by the next one.
  if (!(collector.value > 0)) throw Malformed(attribute, text, "it must be above zero");
  if (!std::isfinite(collector.value)) throw Malformed(attribute, text, "it is too large");
  return collector.value;
}

// A percentage's number ("50%" gives 50); nothing when the text is not one.
std::optional<double> Percentage(const char* text, const char* attribute, const std::string& element) {
  std::string value(text);
  // Only trailing whitespace is trimmed (strtod skips the leading kind), so " 50% " gives 50. For
  // all-whitespace text, npos + 1 is 0 and everything is erased.
  value.erase(value.find_last_not_of(" \t\r\n") + 1);
  if (value.empty() || value.back() != '%') return std::nullopt;
  value.pop_back();
  char* end = nullptr;
  const double number = std::strtod(value.c_str(), &end);
  // "%" alone, or "abc%", ends in '%' but holds no whole number, so it is malformed rather than
  // "not a percentage".
  if (value.empty() || end != value.c_str() + value.size() || !std::isfinite(number)) {
    throw Malformed(attribute, text, "malformed", element);
  }
  return number;
}

struct ViewBoxCollector {
  double x = 0, y = 0, width = 0, height = 0;
  void set(svgpp::tag::attribute::viewBox, double vx, double vy, double vw, double vh) {
    x = vx, y = vy, width = vw, height = vh;
  }
};

ViewBoxCollector ParseViewBox(const char* view_box, const std::string& element) {
  ViewBoxCollector box;
  try {
    svgpp::value_parser<svgpp::tag::attribute::viewBox, svgpp::number_type<double>>::parse(
        svgpp::tag::attribute::viewBox(), box, std::string(view_box), svgpp::tag::source::attribute());
  } catch (const std::exception&) {
    throw Malformed("viewBox", view_box, "use four numbers: x y width height", element);
  }
  // This also rejects NaN sizes and keeps the divisions by box.width and box.height in
  // RootViewportMap away from zero.
  if (!(box.width > 0 && box.height > 0)) {
    throw Malformed("viewBox", view_box, "its width and height must be above zero", element);
  }
  if (!std::isfinite(box.x) || !std::isfinite(box.y) || !std::isfinite(box.width) || !std::isfinite(box.height)) {
    throw Malformed("viewBox", view_box, "it holds a number too large to use", element);
  }
  return box;
}

// Fits the viewBox as preserveAspectRatio says; its align and meet-or-slice arrive as tag types.
struct Fitting {
  double viewport_width, viewport_height;
  ViewBoxCollector box;
  ViewportMap map;

  template <class Align, class MeetOrSlice>
  void set(svgpp::tag::attribute::preserveAspectRatio, bool /*defer*/, Align align, MeetOrSlice meet_or_slice) {
    // The parser calls set with tag types for align and meet-or-slice, and svgpp computes the
    // scale and translation into map.
    svgpp::calculate_viewbox_transform<double>::calculate(viewport_width, viewport_height, box.x, box.y, box.width,
                                                          box.height, align, meet_or_slice, map.translate_x,
                                                          map.translate_y, map.scale_x, map.scale_y);
  }
  // A value with no meet or slice keyword comes through this overload and is fitted as meet.
  template <class Align>
  void set(svgpp::tag::attribute::preserveAspectRatio, bool defer, Align align) {
    set(svgpp::tag::attribute::preserveAspectRatio(), defer, align, svgpp::tag::value::meet());
  }
};

// The viewBox placed in a viewport of the given size.
ViewportMap Fit(double viewport_width, double viewport_height, const ViewBoxCollector& box, const char* view_box,
                const char* preserve_aspect_ratio, const std::string& element) {
  // map starts as the identity ViewportMap.
  Fitting fitting{viewport_width, viewport_height, box, {}};
  const std::string aspect = Given(preserve_aspect_ratio) ? preserve_aspect_ratio : "xMidYMid meet";
  try {
    svgpp::value_parser<svgpp::tag::attribute::preserveAspectRatio>::parse(
        svgpp::tag::attribute::preserveAspectRatio(), fitting, aspect, svgpp::tag::source::attribute());
  } catch (const std::exception&) {
    // Only an attribute that was given can fail, since the default always parses.
    throw Malformed("preserveAspectRatio", preserve_aspect_ratio, "malformed", element);
  }
  const ViewportMap& m = fitting.map;
  // A tiny viewBox in a large viewport can push the scale to infinity, and such maps are refused.
  if (!std::isfinite(m.scale_x) || !std::isfinite(m.scale_y) || !std::isfinite(m.translate_x) ||
      !std::isfinite(m.translate_y) || !(m.scale_x > 0 && m.scale_y > 0)) {
    throw Malformed("viewBox", view_box, "with this width and height it scales beyond the numbers usable", element);
  }
  return m;
}

}  // namespace

ViewportMap RootViewportMap(const char* width, const char* height, const char* view_box,
                            const char* preserve_aspect_ratio) {
  // Width and height are parsed even without a viewBox, so a malformed size is reported either
  // way.
  const std::optional<double> w = ParseSize(svgpp::tag::attribute::width(), "width", width);
  const std::optional<double> h = ParseSize(svgpp::tag::attribute::height(), "height", height);
  // Without a viewBox the identity map applies: user units are already pixels.
  if (!Given(view_box)) return ViewportMap{};

  const ViewBoxCollector box = ParseViewBox(view_box, kRoot);
  // A missing size follows the viewBox's aspect ratio. With width 300, no height and viewBox "0 0
  // 100 50", the viewport is 300 by 150 and the scale is 3; with neither size given, the viewport
  // is the viewBox's own size.
  return Fit(w ? *w : h ? *h * box.width / box.height : box.width,
             h ? *h : w ? *w * box.height / box.width : box.height, box, view_box, preserve_aspect_ratio, kRoot);
}

ViewportSize RootViewportSize(const char* width, const char* height, const char* view_box) {
  // With a viewBox, percentages inside are taken against the viewBox's size in user units, not
  // against the pixel width and height.
  if (Given(view_box)) {
    const ViewBoxCollector box = ParseViewBox(view_box, kRoot);
    return ViewportSize{box.width, box.height};
  }
  return ViewportSize{ParseSize(svgpp::tag::attribute::width(), "width", width),
                      ParseSize(svgpp::tag::attribute::height(), "height", height)};
}

double PositionLength(const char* attribute, const char* text, std::optional<double> reference,
                      const std::string& element) {
  if (!Given(text)) return 0;
  // The percentage test comes first: "25%" of a reference of 400 gives 100, and anything else is
  // parsed as a length.
  if (const std::optional<double> percent = Percentage(text, attribute, element)) {
    // A percentage is an error only when there is no reference to take it of.
    if (!reference) throw Malformed(attribute, text, "a percentage of a viewport the document gives no size", element);
    return *percent / 100 * *reference;
  }
  return ParseLength(svgpp::tag::attribute::x(), attribute, text, element);
}

NestedViewport NestedViewportMap(const char* x, const char* y, const char* width, const char* height,
                                 const char* view_box, const char* preserve_aspect_ratio, const ViewportSize& parent,
                                 const std::string& element) {
  NestedViewport result;
  const double left = PositionLength("x", x, parent.width, element);
  const double top = PositionLength("y", y, parent.height, element);
  // Width and height are 100% of the parent's when absent.
  const char* const w_text = Given(width) ? width : "100%";
  const char* const h_text = Given(height) ? height : "100%";
  const std::optional<double> w_ref = parent.width, h_ref = parent.height;
  // Percentage throws on a malformed percentage, so both texts are checked here even when they are
  // not used later.
  const bool w_percent = Percentage(w_text, "width", element).has_value();
  const bool h_percent = Percentage(h_text, "height", element).has_value();
  // A percentage size matters only to fit a viewBox and to size the viewport inside.
  const std::optional<double> w = w_percent && !w_ref ? std::nullopt
                                                      : std::optional(PositionLength("width", w_text, w_ref, element));
  const std::optional<double> h = h_percent && !h_ref ? std::nullopt
                                                      : std::optional(PositionLength("height", h_text, h_ref, element));
  if (w && *w < 0) throw Malformed("width", width, "it must not be negative", element);
  if (h && *h < 0) throw Malformed("height", height, "it must not be negative", element);
  // A zero size turns drawing off, but the viewport size is still worked out for what is inside.
  if ((w && *w == 0) || (h && *h == 0)) result.drawn = false;

  if (Given(view_box)) {
    const ViewBoxCollector box = ParseViewBox(view_box, element);
    result.size = ViewportSize{box.width, box.height};
    // A viewport that is not drawn needs no fitting and keeps the identity map.
    if (result.drawn) {
      if (!w || !h) {
        throw Malformed(!w ? "width" : "height", !w ? w_text : h_text,
                        "a percentage of a viewport the document gives no size", element);
      }
      result.map = Fit(*w, *h, box, view_box, preserve_aspect_ratio, element);
    }
  } else {
    // Without a viewBox the inner user units are the parent's, so the map keeps scale 1 and only
    // the offset is added below.
    result.size = ViewportSize{w, h};
  }
  // The offset is added after fitting. With x="10", a 100 by 100 size and viewBox "0 0 50 50", the
  // scale is 2 and translate_x is 10.
  result.map.translate_x += left;
  result.map.translate_y += top;
  return result;
}

}  // namespace smeartrace::cli
