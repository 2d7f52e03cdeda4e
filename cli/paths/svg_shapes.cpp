// SVG++ parses the lengths (with their units) and the points lists; this file lays out each
// shape's outline as SVG draws it. A quarter of an ellipse is drawn as the usual cubic: each
// handle runs from its end point towards the corner of the quarter's box, 4/3 tan(pi/8) of the way.
#include "svg_shapes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <optional>
#include <string>

#include <svgpp/parser/length.hpp>
#include <svgpp/parser/list_of_points.hpp>

#include "cli_error.h"

namespace smeartrace::cli {
namespace {

struct Point {
  double x, y;
};

// The handle length of a quarter arc, as a share of the radius.
const double kQuarterArcHandle = 4.0 / 3.0 * std::tan(std::numbers::pi / 8.0);

// Builds the open chain of cubic segments the host hands over; straight segments keep their
// handles on their vertices, and a segment of zero length is left out.
class Outline {
 public:
  explicit Outline(Point start) { vertices_.push_back(Corner(start)); }

  void LineTo(Point p) {
    const PF_PathVertex& last = vertices_.back();
    if (last.x == p.x && last.y == p.y) return;
    vertices_.push_back(Corner(p));
  }
  // A quarter arc from the current point to `to`, bending round `corner` (the corner of the box
  // the two end points span that the arc bulges towards).
  void ArcTo(Point corner, Point to) {
    PF_PathVertex& last = vertices_.back();
    last.tan_out_x = last.x + kQuarterArcHandle * (corner.x - last.x);
    last.tan_out_y = last.y + kQuarterArcHandle * (corner.y - last.y);
    vertices_.push_back(PF_PathVertex{to.x, to.y, to.x + kQuarterArcHandle * (corner.x - to.x),
                                      to.y + kQuarterArcHandle * (corner.y - to.y), to.x, to.y});
  }
  std::vector<PF_PathVertex> Take() { return std::move(vertices_); }

 private:
  static PF_PathVertex Corner(Point p) { return PF_PathVertex{p.x, p.y, p.x, p.y, p.x, p.y}; }
  std::vector<PF_PathVertex> vertices_;
};

struct LengthCollector {
  double value = 0;
  template <class Tag>
  void set(Tag, double v) { value = v; }
};

struct PointsCollector {
  std::vector<Point> points;
  template <class Range>
  void set(svgpp::tag::attribute::points, const Range& range) {
    for (const auto& p : range) points.push_back(Point{p.first, p.second});
  }
};

class ShapeReader {
 public:
  ShapeReader(std::string_view element, const std::function<const char*(const char*)>& attribute)
      : element_(element), attribute_(attribute) {}

  // The attribute as a length in user units; nothing when absent.
  std::optional<double> Length(const char* name) const {
    const char* text = attribute_(name);
    if (!text || !*text) return std::nullopt;
    std::string value(text);
    value.erase(value.find_last_not_of(" \t\r\n") + 1);
    const auto ends_with = [&](const char* suffix) {
      const std::string s(suffix);
      return value.size() >= s.size() && value.compare(value.size() - s.size(), s.size(), s) == 0;
    };
    // Percentages need the viewport and em or ex the font; editors write neither for geometry.
    if (ends_with("%") || ends_with("em") || ends_with("ex")) {
      throw Bad(name, text, "give a number in user units, px, mm, cm, in, pt or pc");
    }
    LengthCollector collector;
    try {
      svgpp::value_parser<svgpp::tag::type::length, svgpp::number_type<double>>::parse(
          svgpp::tag::attribute::x(), collector, value, svgpp::tag::source::attribute());
    } catch (const std::exception&) {
      throw Bad(name, text, "give a number in user units, px, mm, cm, in, pt or pc");
    }
    if (!std::isfinite(collector.value)) throw Bad(name, text, "it is too large");
    return collector.value;
  }
  double LengthOr(const char* name, double otherwise) const { return Length(name).value_or(otherwise); }

  // A size: not negative; zero draws nothing, which for a mask is an error too.
  std::optional<double> Size(const char* name) const {
    const std::optional<double> size = Length(name);
    if (size && *size < 0) throw Bad(name, attribute_(name), "it must not be negative");
    return size;
  }
  double DrawnSize(const char* name, std::optional<double> size) const {
    if (!size || *size == 0) {
      throw CliError("<" + std::string(element_) + "> has " + (size ? "zero " : "no ") + name + ", so it draws nothing");
    }
    return *size;
  }

  std::vector<Point> Points() const {
    const char* text = attribute_("points");
    PointsCollector collector;
    if (!text) return {};
    try {
      svgpp::value_parser<svgpp::tag::attribute::points, svgpp::number_type<double>>::parse(
          svgpp::tag::attribute::points(), collector, std::string(text), svgpp::tag::source::attribute());
    } catch (const std::exception&) {
      throw Bad("points", text, "give pairs of numbers, x,y x,y ...");
    }
    for (const Point& p : collector.points) {
      if (!std::isfinite(p.x) || !std::isfinite(p.y)) throw Bad("points", text, "it holds a number too large to use");
    }
    return collector.points;
  }

 private:
  CliError Bad(const char* name, const char* text, const std::string& why) const {
    return CliError("bad " + std::string(name) + " \"" + text + "\" on <" + std::string(element_) + ">: " + why);
  }
  std::string_view element_;
  const std::function<const char*(const char*)>& attribute_;
};

// From the rightmost point, clockwise on screen (y down), as SVG starts and runs the outline.
std::vector<PF_PathVertex> Ellipse(double cx, double cy, double rx, double ry) {
  Outline outline({cx + rx, cy});
  outline.ArcTo({cx + rx, cy + ry}, {cx, cy + ry});
  outline.ArcTo({cx - rx, cy + ry}, {cx - rx, cy});
  outline.ArcTo({cx - rx, cy - ry}, {cx, cy - ry});
  outline.ArcTo({cx + rx, cy - ry}, {cx + rx, cy});
  return outline.Take();
}

std::vector<PF_PathVertex> Rect(const ShapeReader& shape) {
  const double x = shape.LengthOr("x", 0), y = shape.LengthOr("y", 0);
  const double w = shape.DrawnSize("width", shape.Size("width"));
  const double h = shape.DrawnSize("height", shape.Size("height"));
  const std::optional<double> given_rx = shape.Size("rx"), given_ry = shape.Size("ry");
  // One radius given stands for both; each is held to half its side.
  const double rx = std::min(given_rx.value_or(given_ry.value_or(0)), w / 2);
  const double ry = std::min(given_ry.value_or(given_rx.value_or(0)), h / 2);
  if (rx == 0 || ry == 0) {
    Outline outline({x, y});
    outline.LineTo({x + w, y});
    outline.LineTo({x + w, y + h});
    outline.LineTo({x, y + h});
    outline.LineTo({x, y});
    return outline.Take();
  }
  Outline outline({x + rx, y});
  outline.LineTo({x + w - rx, y});
  outline.ArcTo({x + w, y}, {x + w, y + ry});
  outline.LineTo({x + w, y + h - ry});
  outline.ArcTo({x + w, y + h}, {x + w - rx, y + h});
  outline.LineTo({x + rx, y + h});
  outline.ArcTo({x, y + h}, {x, y + h - ry});
  outline.LineTo({x, y + ry});
  outline.ArcTo({x, y}, {x + rx, y});
  return outline.Take();
}

std::vector<PF_PathVertex> Polyline(const ShapeReader& shape, bool closed) {
  const std::vector<Point> points = shape.Points();
  if (points.empty()) return {};
  Outline outline(points.front());
  for (size_t i = 1; i < points.size(); ++i) outline.LineTo(points[i]);
  if (closed) outline.LineTo(points.front());
  return outline.Take();
}

}  // namespace

bool IsBasicShape(std::string_view name) {
  static constexpr std::array<std::string_view, 6> kShapes = {"line", "polyline", "polygon", "rect", "circle", "ellipse"};
  return std::find(kShapes.begin(), kShapes.end(), name) != kShapes.end();
}

std::vector<PF_PathVertex> BasicShapeVertices(std::string_view name,
                                              const std::function<const char*(const char*)>& attribute) {
  const ShapeReader shape(name, attribute);
  if (name == "line") {
    Outline outline({shape.LengthOr("x1", 0), shape.LengthOr("y1", 0)});
    outline.LineTo({shape.LengthOr("x2", 0), shape.LengthOr("y2", 0)});
    return outline.Take();
  }
  if (name == "polyline") return Polyline(shape, false);
  if (name == "polygon") return Polyline(shape, true);
  if (name == "rect") return Rect(shape);
  if (name == "circle") {
    const double r = shape.DrawnSize("r", shape.Size("r"));
    return Ellipse(shape.LengthOr("cx", 0), shape.LengthOr("cy", 0), r, r);
  }
  if (name == "ellipse") {
    // A radius left out takes the other's length.
    const std::optional<double> rx = shape.Size("rx"), ry = shape.Size("ry");
    const double drawn_rx = shape.DrawnSize("rx", rx ? rx : ry);
    const double drawn_ry = shape.DrawnSize("ry", ry ? ry : rx);
    return Ellipse(shape.LengthOr("cx", 0), shape.LengthOr("cy", 0), drawn_rx, drawn_ry);
  }
  throw CliError("<" + std::string(name) + "> is not a basic shape");
}

}  // namespace smeartrace::cli
