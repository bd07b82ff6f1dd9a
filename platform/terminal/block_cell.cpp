/*
 * Turns one cell's pixels into two half-block flags and a colour: CellColour tests and counts each
 * pixel, and block_character then maps the flags to a character.
 */
#include "platform/terminal/block_cell.h"

#include "platform/terminal/cell_colour.h"

namespace platform {

BlockCell pack_block_cell(const std::uint8_t* plane, std::size_t row_stride, const BlockDots& dots) {
  CellColour colour;
  BlockCell cell;
  visit_cell_pixels(plane, row_stride, dots, [&](std::size_t, std::size_t half, std::uint8_t pixel) {
    // half is the dot row, 0 for the upper half and 1 for the lower one.
    if (colour.count(pixel)) (half == 0 ? cell.upper : cell.lower) = true;
  });
  cell.colour = colour.winner();
  return cell;
}

char32_t block_character(const BlockCell& cell) {
  if (cell.upper && cell.lower) return U'\u2588';
  if (cell.upper) return U'\u2580';
  if (cell.lower) return U'\u2584';
  return U' ';
}

}  // namespace platform
