// SVG path data to vertices. The grammar comes from SVG++ (Boost.Spirit): its path adapter turns
// relative coordinates, shorthands, quadratics and arcs into absolute lines and cubics, and the
// collector below turns those into vertices. Parsing runs the grammar directly rather than through SVG++'s
// attribute dispatcher so that the position where parsing stopped can be reported.
#include "svg_path_data.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include <boost/spirit/include/qi.hpp>
#include <svgpp/adapter/path.hpp>
#include <svgpp/parser/grammar/path_data.hpp>
#include <svgpp/policy/path.hpp>

namespace smeartrace::path_data {
namespace {

namespace coord = svgpp::tag::coordinate;

// Receives absolute move, line and cubic events and builds the vertex chain. The pen follows
// every event, those of an ignored second subpath too, exactly as the adapter's does, so arcs
// can be checked from the point they really start at.
class VertexCollector {
 public:
  void path_move_to(double x, double y, coord::absolute) {
    MovePen(x, y);
    subpath_x_ = x;
    subpath_y_ = y;
    ++moves_;
    if (vertices_.size() >= 2) {
      // A second subpath only when a segment follows: a lone move at the end draws nothing.
      pending_move_ = pending_move_ ? pending_move_ : moves_;
      return;
    }
    // A move before any segment only changes where the path starts.
    vertices_.assign(1, PF_PathVertex{x, y, x, y, x, y});
  }

  void path_line_to(double x, double y, coord::absolute) {
    MovePen(x, y);
    NoteSegment();
    if (Ignored()) return;
    vertices_.push_back(PF_PathVertex{x, y, x, y, x, y});
  }

  void path_cubic_bezier_to(double x1, double y1, double x2, double y2, double x, double y, coord::absolute) {
    MovePen(x, y);
    NoteSegment();
    if (Ignored()) return;
    vertices_.back().tan_out_x = x1;
    vertices_.back().tan_out_y = y1;
    vertices_.push_back(PF_PathVertex{x, y, x2, y2, x, y});
  }

  void path_close_subpath() {
    if (!Ignored() && (pen_x_ != subpath_x_ || pen_y_ != subpath_y_)) {
      vertices_.push_back(PF_PathVertex{subpath_x_, subpath_y_, subpath_x_, subpath_y_, subpath_x_, subpath_y_});
    }
    MovePen(subpath_x_, subpath_y_);
  }

  void path_exit() {}

  double pen_x() const { return pen_x_; }
  double pen_y() const { return pen_y_; }

  std::vector<PF_PathVertex>& vertices() { return vertices_; }
  // 1-based number of the move command that began a second subpath, 0 when there is none.
  int second_subpath() const { return second_subpath_; }

 private:
  bool Ignored() const { return second_subpath_ != 0 || pending_move_ != 0 || vertices_.empty(); }
  void NoteSegment() {
    if (pending_move_ && !second_subpath_) second_subpath_ = pending_move_;
  }
  void MovePen(double x, double y) {
    pen_x_ = x;
    pen_y_ = y;
  }

  std::vector<PF_PathVertex> vertices_;
  double pen_x_ = 0.0, pen_y_ = 0.0;
  double subpath_x_ = 0.0, subpath_y_ = 0.0;
  int moves_ = 0;
  int second_subpath_ = 0;
  int pending_move_ = 0;  // the first move after the chain's segments, until a segment follows it
};

using PathPolicy = svgpp::policy::path::minimal;
using Adapter = svgpp::path_adapter<VertexCollector, PathPolicy, double>;
using AdapterEvents = svgpp::detail::path_adapter_path_events_policy<Adapter, PathPolicy, double>;

// Radii so far apart that the ellipse's centre or angles overflow (rx 1e300, ry 1e-300) would
// make the arc splitter loop without end; such an arc is drawn as its chord.
bool ArcIsDrawable(double x1, double y1, double x2, double y2, double rx, double ry, double rotation, bool large_arc,
                   bool sweep) {
  double cx, cy, theta1, theta2;
  svgpp::arc_endpoint_to_center(x1, y1, x2, y2, rx, ry, rotation * boost::math::constants::degree<double>(), large_arc,
                                sweep, cx, cy, theta1, theta2);
  return std::isfinite(rx) && std::isfinite(ry) && std::isfinite(cx) && std::isfinite(cy) && std::isfinite(theta1) &&
         std::isfinite(theta2);
}

// Passes every event to the adapter, except the degenerate arcs: an arc whose end point is its
// start point is left out, and one with a zero radius (or one that cannot be computed) is a line.
struct ArcAwareEvents : AdapterEvents {
  using AdapterEvents::path_cubic_bezier_to;
  using AdapterEvents::path_line_to;

  template <class AbsoluteOrRelative>
  static void path_elliptical_arc_to(Adapter& adapter, double rx, double ry, double x_axis_rotation,
                                     bool large_arc_flag, bool sweep_flag, double x, double y,
                                     AbsoluteOrRelative tag) {
    const VertexCollector& out = adapter.get_output_context();
    constexpr bool kRelative = std::is_same_v<AbsoluteOrRelative, coord::relative>;
    const double end_x = kRelative ? out.pen_x() + x : x;
    const double end_y = kRelative ? out.pen_y() + y : y;
    if (end_x == out.pen_x() && end_y == out.pen_y()) return;
    if (rx == 0.0 || ry == 0.0 || !ArcIsDrawable(out.pen_x(), out.pen_y(), end_x, end_y, rx, ry,
                                                 x_axis_rotation, large_arc_flag, sweep_flag)) {
      AdapterEvents::path_line_to(adapter, x, y, tag);
      return;
    }
    AdapterEvents::path_elliptical_arc_to(adapter, rx, ry, x_axis_rotation, large_arc_flag, sweep_flag, x, y, tag);
  }
};

using Grammar = svgpp::path_data_grammar<const char*, Adapter, double, ArcAwareEvents>;

// Column (1-based) of the n-th move command: only moves are spelled with an M.
size_t MoveColumn(std::string_view data, int n) {
  for (size_t i = 0; i < data.size(); ++i) {
    if ((data[i] == 'M' || data[i] == 'm') && --n == 0) return i + 1;
  }
  return 0;
}

bool IsCommandLetter(char c) { return c != '\0' && std::strchr("MmZzLlHhVvCcSsQqTtAa", c) != nullptr; }

// Where in the command that parsing stopped at (`at`) the fault lies: the first of its numbers
// that is not one, is too large, or is a negative arc radius or an arc flag other than 0 or 1.
// The command's own position when every number is good and some are missing.
size_t FaultColumn(std::string_view data, size_t at) {
  while (at < data.size() && std::isspace(static_cast<unsigned char>(data[at]))) ++at;
  size_t i = at;
  const char command = i < data.size() && IsCommandLetter(data[i]) ? data[i++] : 'M';
  const bool arc = command == 'A' || command == 'a';
  for (int argument = 0;; ++argument) {
    while (i < data.size() && (std::isspace(static_cast<unsigned char>(data[i])) || data[i] == ',')) ++i;
    if (i == data.size() || IsCommandLetter(data[i])) return at;
    const size_t start = i;
    const int place = argument % 7;  // an arc's: rx ry rotation large-arc sweep x y
    if (arc && (place == 3 || place == 4)) {
      if (data[i] != '0' && data[i] != '1') return start;
      ++i;  // a flag is one character, which may touch the next number
      continue;
    }
    // The SVG number grammar: sign, digits, fraction, exponent.
    if (data[i] == '+' || data[i] == '-') ++i;
    const size_t digits_from = i;
    while (i < data.size() && std::isdigit(static_cast<unsigned char>(data[i]))) ++i;
    if (i < data.size() && data[i] == '.') ++i;
    while (i < data.size() && std::isdigit(static_cast<unsigned char>(data[i]))) ++i;
    if (i == digits_from || (i == digits_from + 1 && data[digits_from] == '.')) return start;
    if (i < data.size() && (data[i] == 'e' || data[i] == 'E')) {
      size_t e = i + 1;
      if (e < data.size() && (data[e] == '+' || data[e] == '-')) ++e;
      if (e < data.size() && std::isdigit(static_cast<unsigned char>(data[e]))) {
        i = e;
        while (i < data.size() && std::isdigit(static_cast<unsigned char>(data[i]))) ++i;
      }
    }
    const double value = std::strtod(std::string(data.substr(start, i - start)).c_str(), nullptr);
    if (!std::isfinite(value)) return start;
    if (arc && place < 2 && value < 0) return start;
  }
}

std::string Excerpt(std::string_view data, size_t at) {
  std::string text(data.substr(at, 16));
  if (data.size() - at > 16) text += "...";
  return text;
}

}  // namespace

std::vector<PF_PathVertex> ParseSvgPathData(std::string_view data) {
  static const Grammar grammar;
  VertexCollector collector;
  Adapter adapter(collector);
  const char* it = data.data();
  const char* const end = data.data() + data.size();
  namespace qi = boost::spirit::qi;
  const bool parsed = qi::phrase_parse(it, end, grammar(boost::phoenix::ref(adapter)), Grammar::skipper_type());
  while (it != end && std::isspace(static_cast<unsigned char>(*it))) ++it;
  if (!parsed || it != end) {
    const size_t at = FaultColumn(data, static_cast<size_t>(it - data.data()));
    throw PathDataError("bad path data at column " + std::to_string(at + 1) + ": \"" + Excerpt(data, at) + "\"");
  }
  if (collector.second_subpath() != 0) {
    throw PathDataError("the path data has more than one subpath (a second move at column " +
                   std::to_string(MoveColumn(data, collector.second_subpath())) + "); a mask is one path");
  }
  for (const PF_PathVertex& v : collector.vertices()) {
    for (double c : {v.x, v.y, v.tan_in_x, v.tan_in_y, v.tan_out_x, v.tan_out_y}) {
      if (!std::isfinite(c)) throw PathDataError("the path data holds a coordinate too large to use");
    }
  }
  return std::move(collector.vertices());
}

}  // namespace smeartrace::path_data
