/*
 * Packs a 2x4 cell of pixels into a braille bit pattern and a colour, testing each pixel through
 * CellColour, then offsets the pattern into Unicode's braille block.
 */
#include "platform/terminal/braille_cell.h"

#include <array>

#include "platform/terminal/cell_colour.h"

namespace platform {
namespace {

// The braille bit of each dot, by dot row and dot column.
constexpr std::array<std::array<std::uint8_t, 2>, 4> dot_bits = {{
    {0x01, 0x08},
    {0x02, 0x10},
    {0x04, 0x20},
    {0x40, 0x80},
}};

}  // namespace

BrailleCell pack_braille_cell(const std::uint8_t* plane, std::size_t row_stride, const BrailleDots& dots) {
  CellColour colour;
  BrailleCell cell;
  visit_cell_pixels(plane, row_stride, dots, [&](std::size_t dot_column, std::size_t dot_row, std::uint8_t pixel) {
    // If only a pixel of dot row 3, dot column 1 is lit, this sets 0x80, and braille_character
    // then gives U+2880.
    if (colour.count(pixel)) cell.dots |= dot_bits[dot_row][dot_column];
  });
  cell.colour = colour.winner();
  return cell;
}

char32_t braille_character(std::uint8_t dots) { return char32_t(0x2800 + dots); }

}  // namespace platform
