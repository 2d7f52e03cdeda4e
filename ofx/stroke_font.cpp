// The stroke letters: each glyph a few polylines on a grid six units tall (capitals) with
// lower case four units tall, drawn from the baseline up.
#include "stroke_font.h"

#include <initializer_list>

namespace smeartrace::ofx {
namespace {

constexpr double kGridCapHeight = 6;
constexpr double kLetterGap = 1.5;
constexpr double kSpaceWidth = 3;

struct Glyph {
  char letter;
  double width;
  std::initializer_list<std::initializer_list<Point>> strokes;
};

const Glyph kGlyphs[] = {
    {'S', 4, {{{4, 5}, {3, 6}, {1, 6}, {0, 5}, {0, 4}, {1, 3}, {3, 3}, {4, 2}, {4, 1}, {3, 0}, {1, 0}, {0, 1}}}},
    {'E', 4, {{{4, 6}, {0, 6}, {0, 0}, {4, 0}}, {{0, 3}, {3, 3}}}},
    {'t', 3, {{{1, 6}, {1, 1}, {2, 0}, {3, 0}}, {{0, 4}, {3, 4}}}},
    {'a', 4, {{{0.5, 4}, {3, 4}, {4, 3}, {4, 0}}, {{4, 2}, {1, 2}, {0, 1}, {1, 0}, {4, 0}}}},
    {'r', 3, {{{0, 4}, {0, 0}}, {{0, 3}, {1, 4}, {3, 4}}}},
    {'n', 4, {{{0, 4}, {0, 0}}, {{0, 3}, {1, 4}, {3, 4}, {4, 3}, {4, 0}}}},
    {'d', 4, {{{4, 6}, {4, 0}}, {{4, 1}, {3, 0}, {1, 0}, {0, 1}, {0, 3}, {1, 4}, {3, 4}, {4, 3}}}},
    {'/', 3, {{{0, 0}, {3, 6}}}},
};

const Glyph* Find(char c) {
  for (const Glyph& g : kGlyphs) {
    if (g.letter == c) return &g;
  }
  return nullptr;
}

}  // namespace

std::vector<Point> StrokeTextLines(std::string_view text, Point pos, int alignment, double cap_height,
                                   Point pixel_scale) {
  // Lay the text out in grid units from (0, 0) on the baseline, then place and scale it.
  std::vector<Point> grid;
  double x = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const Glyph* g = Find(text[i]);
    if (g == nullptr) {
      x += kSpaceWidth;
      continue;
    }
    for (const auto& stroke : g->strokes) {
      const Point* previous = nullptr;
      for (const Point& p : stroke) {
        if (previous != nullptr) {
          grid.push_back({x + previous->x, previous->y});
          grid.push_back({x + p.x, p.y});
        }
        previous = &p;
      }
    }
    x += g->width + (i + 1 < text.size() ? kLetterGap : 0);
  }
  const double width = x;
  double dx = 0, dy = 0;  // where the anchor sits in the grid
  if ((alignment & 3) == 3)
    dx = width / 2;
  else if (alignment & 2)
    dx = width;
  if ((alignment & 20) == 20)
    dy = kGridCapHeight / 2;
  else if (alignment & 4)
    dy = kGridCapHeight;
  const double unit = cap_height / kGridCapHeight;
  std::vector<Point> out;
  out.reserve(grid.size());
  for (const Point& p : grid) {
    out.push_back({pos.x + (p.x - dx) * unit * pixel_scale.x, pos.y + (p.y - dy) * unit * pixel_scale.y});
  }
  return out;
}

}  // namespace smeartrace::ofx
