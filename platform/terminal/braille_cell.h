#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

// One text cell's 8x16 pixels of the chart as a braille character: 2x4
// dots, each standing for 4x4 pixels and raised where any of them is lit
// (not black), in the one colour that the cell's lit pixels give it.
struct BrailleCell {
  // Bit n raises dot n+1 of the braille pattern: 1 2 3 7 down the left
  // column, 4 5 6 8 down the right.
  std::uint8_t dots = 0;
  // A palette index; 0 (black) while no dot is raised.
  std::uint8_t colour = 0;
  friend bool operator==(const BrailleCell&, const BrailleCell&) = default;
};

inline constexpr int braille_cell_width = 8;
inline constexpr int braille_cell_height = 16;

// Packs the cell whose top left pixel is `top_left`, in a plane of palette
// indices with `row_stride` pixels from one row to the next, in the colour
// that CellColour picks from its lit pixels.
BrailleCell pack_braille_cell(const std::uint8_t* top_left, std::size_t row_stride);

// The Unicode character of a braille pattern (U+2800 with no dot raised).
char32_t braille_character(std::uint8_t dots);

}  // namespace platform
