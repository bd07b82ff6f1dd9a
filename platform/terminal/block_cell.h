#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

// One text cell's 8x16 pixels of the chart as a half block character of
// the PC character set, for terminals whose fonts lack braille (the Linux
// console): an upper and a lower half of 8x8 pixels, each lit where any of
// its pixels is lit (not black), in the one colour that the cell's lit
// pixels give it.
struct BlockCell {
  bool upper = false;
  bool lower = false;
  // A palette index; 0 (black) while neither half is lit.
  std::uint8_t colour = 0;
  friend bool operator==(const BlockCell&, const BlockCell&) = default;
};

inline constexpr int block_cell_width = 8;
inline constexpr int block_cell_height = 16;

// Packs the cell whose top left pixel is `top_left`, in a plane of palette
// indices with `row_stride` pixels from one row to the next, in the colour
// that CellColour picks from its lit pixels.
BlockCell pack_block_cell(const std::uint8_t* top_left, std::size_t row_stride);

// The Unicode character of the halves lit: a blank, the upper half block,
// the lower half block or the full block.
char32_t block_character(const BlockCell& cell);

}  // namespace platform
