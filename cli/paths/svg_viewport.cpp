// SVG++ parses the lengths (with their units), the viewBox and preserveAspectRatio, and
// computes the fitting; this file only decides which viewport size applies.
#include "svg_viewport.h"

#include <cmath>
#include <cstring>
#include <optional>
#include <string>

#include <svgpp/parser/length.hpp>
#include <svgpp/parser/misc.hpp>
#include <svgpp/utility/calculate_viewbox_transform.hpp>

#include "cli_error.h"

namespace smeartrace::cli {
namespace {

bool Given(const char* text) { return text && *text; }

CliError Malformed(const char* attribute, const char* text, const std::string& why = "malformed") {
  return CliError(std::string("bad ") + attribute + " \"" + text + "\" on the root <svg>: " + why);
}

struct LengthCollector {
  double value = 0;
  template <class Tag>
  void set(Tag, double v) { value = v; }
};

// A size in CSS pixels; nothing for an absent or percentage size, which names no absolute size.
template <class AttributeTag>
std::optional<double> ParseSize(AttributeTag tag, const char* attribute, const char* text) {
  if (!Given(text) || std::strchr(text, '%')) return std::nullopt;
  LengthCollector collector;
  try {
    svgpp::value_parser<svgpp::tag::type::length, svgpp::number_type<double>>::parse(
        tag, collector, std::string(text), svgpp::tag::source::attribute());
  } catch (const std::exception&) {
    throw Malformed(attribute, text, "use a number with mm, cm, in, pt, pc or px");
  }
  if (!(collector.value > 0)) throw Malformed(attribute, text, "it must be above zero");
  if (!std::isfinite(collector.value)) throw Malformed(attribute, text, "it is too large");
  return collector.value;
}

struct ViewBoxCollector {
  double x = 0, y = 0, width = 0, height = 0;
  void set(svgpp::tag::attribute::viewBox, double vx, double vy, double vw, double vh) {
    x = vx, y = vy, width = vw, height = vh;
  }
};

// Fits the viewBox as preserveAspectRatio says; its align and meet-or-slice arrive as tag types.
struct Fitting {
  double viewport_width, viewport_height;
  ViewBoxCollector box;
  ViewportMap map;

  template <class Align, class MeetOrSlice>
  void set(svgpp::tag::attribute::preserveAspectRatio, bool /*defer*/, Align align, MeetOrSlice meet_or_slice) {
    svgpp::calculate_viewbox_transform<double>::calculate(viewport_width, viewport_height, box.x, box.y, box.width,
                                                          box.height, align, meet_or_slice, map.translate_x,
                                                          map.translate_y, map.scale_x, map.scale_y);
  }
  template <class Align>
  void set(svgpp::tag::attribute::preserveAspectRatio, bool defer, Align align) {
    set(svgpp::tag::attribute::preserveAspectRatio(), defer, align, svgpp::tag::value::meet());
  }
};

}  // namespace

ViewportMap RootViewportMap(const char* width, const char* height, const char* view_box,
                            const char* preserve_aspect_ratio) {
  const std::optional<double> w = ParseSize(svgpp::tag::attribute::width(), "width", width);
  const std::optional<double> h = ParseSize(svgpp::tag::attribute::height(), "height", height);
  if (!Given(view_box)) return ViewportMap{};

  ViewBoxCollector box;
  try {
    svgpp::value_parser<svgpp::tag::attribute::viewBox, svgpp::number_type<double>>::parse(
        svgpp::tag::attribute::viewBox(), box, std::string(view_box), svgpp::tag::source::attribute());
  } catch (const std::exception&) {
    throw Malformed("viewBox", view_box, "use four numbers: x y width height");
  }
  if (!(box.width > 0 && box.height > 0)) throw Malformed("viewBox", view_box, "its width and height must be above zero");
  if (!std::isfinite(box.x) || !std::isfinite(box.y) || !std::isfinite(box.width) || !std::isfinite(box.height)) {
    throw Malformed("viewBox", view_box, "it holds a number too large to use");
  }

  Fitting fitting{w ? *w : h ? *h * box.width / box.height : box.width,
                  h ? *h : w ? *w * box.height / box.width : box.height, box, {}};
  const std::string aspect = Given(preserve_aspect_ratio) ? preserve_aspect_ratio : "xMidYMid meet";
  try {
    svgpp::value_parser<svgpp::tag::attribute::preserveAspectRatio>::parse(
        svgpp::tag::attribute::preserveAspectRatio(), fitting, aspect, svgpp::tag::source::attribute());
  } catch (const std::exception&) {
    throw Malformed("preserveAspectRatio", preserve_aspect_ratio);
  }
  const ViewportMap& m = fitting.map;
  if (!std::isfinite(m.scale_x) || !std::isfinite(m.scale_y) || !std::isfinite(m.translate_x) ||
      !std::isfinite(m.translate_y) || !(m.scale_x > 0 && m.scale_y > 0)) {
    throw Malformed("viewBox", view_box, "with this width and height it scales beyond the numbers usable");
  }
  return m;
}

}  // namespace smeartrace::cli
