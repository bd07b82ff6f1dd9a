#include "platform/terminal/braille_cell.h"

#include <array>

#include "platform/terminal/cell_colour.h"

namespace platform {
namespace {

constexpr int dot_size = 4;  // pixels a dot stands for, either way

// The braille bit of each dot, by dot row and dot column.
constexpr std::array<std::array<std::uint8_t, 2>, 4> dot_bits = {{
    {0x01, 0x08},
    {0x02, 0x10},
    {0x04, 0x20},
    {0x40, 0x80},
}};

}  // namespace

BrailleCell pack_braille_cell(const std::uint8_t* top_left, std::size_t row_stride) {
  CellColour colour;
  BrailleCell cell;
  for (int y = 0; y < braille_cell_height; ++y) {
    const std::uint8_t* row = top_left + std::size_t(y) * row_stride;
    for (int x = 0; x < braille_cell_width; ++x) {
      if (!colour.count(row[x])) continue;
      cell.dots |= dot_bits[std::size_t(y / dot_size)][std::size_t(x / dot_size)];
    }
  }
  cell.colour = colour.winner();
  return cell;
}

char32_t braille_character(std::uint8_t dots) { return char32_t(0x2800 + dots); }

}  // namespace platform
