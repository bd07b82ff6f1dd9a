#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/terminal/cell_dots.h"

namespace platform {

// One text cell's share of the chart as a braille character: 2x4 dots,
// each raised where any pixel it stands for is lit (not black), in the one
// colour that the cell's lit pixels give it.
struct BrailleCell {
  // Bit n raises dot n+1 of the braille pattern: 1 2 3 7 down the left
  // column, 4 5 6 8 down the right.
  std::uint8_t dots = 0;
  // A palette index; 0 (black) while no dot is raised.
  std::uint8_t colour = 0;
  friend bool operator==(const BrailleCell&, const BrailleCell&) = default;
};

using BrailleDots = CellDots<2, 4>;

// Packs the cell whose dots stand for the pixels `dots` names, in a plane
// of palette indices with `row_stride` pixels from one row to the next, in
// the colour that CellColour picks from its lit pixels.
BrailleCell pack_braille_cell(const std::uint8_t* plane, std::size_t row_stride, const BrailleDots& dots);

// The Unicode character of a braille pattern (U+2800 with no dot raised).
char32_t braille_character(std::uint8_t dots);

}  // namespace platform
