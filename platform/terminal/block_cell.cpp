#include "platform/terminal/block_cell.h"

#include "platform/terminal/cell_colour.h"

namespace platform {

BlockCell pack_block_cell(const std::uint8_t* top_left, std::size_t row_stride) {
  CellColour colour;
  BlockCell cell;
  for (int y = 0; y < block_cell_height; ++y) {
    const std::uint8_t* row = top_left + std::size_t(y) * row_stride;
    bool& half = y < block_cell_height / 2 ? cell.upper : cell.lower;
    for (int x = 0; x < block_cell_width; ++x) {
      if (colour.count(row[x])) half = true;
    }
  }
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
