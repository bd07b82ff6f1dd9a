#include "host/terminal/braille_cell.h"

#include <array>

namespace host {
namespace {

constexpr int dot_size = 4;  // pixels a dot stands for, either way

// The braille bit of each dot, by dot row and dot column.
constexpr std::array<std::array<std::uint8_t, 2>, 4> dot_bits = {{
    {0x01, 0x08},
    {0x02, 0x10},
    {0x04, 0x20},
    {0x40, 0x80},
}};

constexpr std::uint8_t black = 0;
constexpr std::uint8_t white = 15;

// Which colour a cell shows when several are lit: 0 never, white (the grid
// dots) least, then the dark colours (axes, sweep cursor), then the light
// ones (the traces).
int colour_rank(std::uint8_t colour) {
  if (colour == black) return 0;
  if (colour == white) return 1;
  return colour < 7 || colour == 8 ? 2 : 3;
}

}  // namespace

BrailleCell pack_braille_cell(const std::uint8_t* top_left, std::size_t row_stride) {
  std::array<int, 16> lit{};
  BrailleCell cell;
  for (int y = 0; y < braille_cell_height; ++y) {
    const std::uint8_t* row = top_left + std::size_t(y) * row_stride;
    for (int x = 0; x < braille_cell_width; ++x) {
      const std::uint8_t colour = row[x] & 0x0F;  // a palette index has four bits
      if (colour == black) continue;
      ++lit[colour];
      cell.dots |= dot_bits[std::size_t(y / dot_size)][std::size_t(x / dot_size)];
    }
  }
  for (std::uint8_t colour = 1; colour < lit.size(); ++colour) {
    if (lit[colour] == 0) continue;
    const int rank = colour_rank(colour), best_rank = colour_rank(cell.colour);
    if (rank > best_rank || (rank == best_rank && lit[colour] > lit[cell.colour])) cell.colour = colour;
  }
  return cell;
}

char32_t braille_character(std::uint8_t dots) { return char32_t(0x2800 + dots); }

}  // namespace host
