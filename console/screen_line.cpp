#include <cstdint>
#include <cstdlib>
#include <utility>

#include "console/screen.h"

namespace console {

namespace {

struct Point {
  std::int64_t x;
  std::int64_t y;
};

enum Edge : unsigned { left_edge = 1, right_edge = 2, top_edge = 4, bottom_edge = 8 };

constexpr std::int64_t max_x = Screen::chart_width - 1;
constexpr std::int64_t max_y = Screen::chart_height - 1;

unsigned edges_beyond(Point p) {
  unsigned code = 0;
  if (p.x < 0) code |= left_edge;
  if (p.x > max_x) code |= right_edge;
  if (p.y < 0) code |= top_edge;
  if (p.y > max_y) code |= bottom_edge;
  return code;
}

// num/den rounded to the nearest integer, halves upwards.
std::int64_t rounded_quotient(std::int64_t num, std::int64_t den) {
  if (den < 0) {
    num = -num;
    den = -den;
  }
  const std::int64_t twice = 2 * num + den;
  const std::int64_t q = twice / (2 * den);
  return (twice % (2 * den) < 0) ? q - 1 : q;
}

// The other end point's coordinate plus the proportional share of the
// difference along the segment.
std::int64_t share(std::int64_t from, std::int64_t to, std::int64_t along_from, std::int64_t along_to,
                   std::int64_t along_target) {
  return from + rounded_quotient((to - from) * (along_target - along_from), along_to - along_from);
}

void move_onto_edge(Point& outside, Point inside, unsigned code) {
  if (code & left_edge) {
    outside = {0, share(inside.y, outside.y, inside.x, outside.x, 0)};
  } else if (code & right_edge) {
    outside = {max_x, share(inside.y, outside.y, inside.x, outside.x, max_x)};
  } else if (code & top_edge) {
    outside = {share(inside.x, outside.x, inside.y, outside.y, 0), 0};
  } else {
    outside = {share(inside.x, outside.x, inside.y, outside.y, max_y), max_y};
  }
}

// Cuts the segment to the screen; false when nothing of it is on the screen.
bool clip_to_screen(Point& a, Point& b) {
  // Every move lands an end point on an edge, so a few rounds settle it;
  // the bound only guards against rounding that would keep it bouncing.
  for (int round = 0; round < 16; ++round) {
    const unsigned code_a = edges_beyond(a);
    const unsigned code_b = edges_beyond(b);
    if ((code_a | code_b) == 0) return true;
    if ((code_a & code_b) != 0) return false;
    if (code_a != 0) {
      move_onto_edge(a, b, code_a);
    } else {
      move_onto_edge(b, a, code_b);
    }
  }
  return false;
}

}  // namespace

// The run steps sideways once the exact line has moved a quarter of a pixel
// (error terms in quarters), always from left to right.
void Screen::draw_line(int x1, int y1, int x2, int y2, std::uint8_t colour) {
  Point a{x1, y1};
  Point b{x2, y2};
  if (pixels_.empty() || !clip_to_screen(a, b)) {
    return;
  }
  if (a.x > b.x) {
    std::swap(a, b);
  }
  const int dx = static_cast<int>(b.x - a.x);
  const int dy = static_cast<int>(b.y - a.y);
  const int steep = std::abs(dy);
  const int step_y = dy >= 0 ? 1 : -1;
  int x = static_cast<int>(a.x);
  int y = static_cast<int>(a.y);
  const auto plot = [&] {
    pixels_[pixel_index(x, y)] = colour;
    damage_.add(x, x, y, y);
  };
  if (steep < dx) {
    int e = 4 * steep - dx;
    for (int i = 0; i <= dx; ++i, ++x) {
      plot();
      if (e >= 0) {
        y += step_y;
        e += 4 * (steep - dx);
      } else {
        e += 4 * steep;
      }
    }
  } else {
    int e = 4 * dx - steep;
    for (int i = 0; i <= steep; ++i, y += step_y) {
      plot();
      if (e >= 0 && dx > 0) {
        ++x;
        e += 4 * (dx - steep);
      } else {
        e += 4 * dx;
      }
    }
  }
  touch();
}

}  // namespace console
