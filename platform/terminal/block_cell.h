#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/terminal/cell_dots.h"

namespace platform {

// One text cell's share of the chart as a half block character of the PC
// character set, for terminals whose fonts lack braille (the Linux
// console): an upper and a lower half, each lit where any pixel it stands
// for is lit (not black), in the one colour that the cell's lit pixels give
// it.
struct BlockCell {
  bool upper = false;
  bool lower = false;
  // A palette index; 0 (black) while neither half is lit.
  std::uint8_t colour = 0;
  friend bool operator==(const BlockCell&, const BlockCell&) = default;
};

// One dot column, and the two halves as dot rows.
using BlockDots = CellDots<1, 2>;

// Packs the cell whose halves stand for the pixels `dots` names, in a plane
// of palette indices with `row_stride` pixels from one row to the next, in
// the colour that CellColour picks from its lit pixels.
BlockCell pack_block_cell(const std::uint8_t* plane, std::size_t row_stride, const BlockDots& dots);

// The Unicode character of the halves lit: a blank, the upper half block,
// the lower half block or the full block.
char32_t block_character(const BlockCell& cell);

}  // namespace platform
