#pragma once

#include <array>
#include <cstdint>

namespace platform {

// The one colour in which a text cell shows the chart's pixels it stands
// for: the light colours of the traces win over the dark ones of the axes
// and the sweep cursor, and these over the white of the grid dots; within
// a rank the colour with the most pixels wins.
class CellColour {
 public:
  // Counts a pixel (a palette index) of the cell; returns whether it is
  // lit, that is not black.
  bool count(std::uint8_t pixel);
  // The winning colour of the pixels counted; 0 (black) while none is lit.
  std::uint8_t winner() const;

 private:
  std::array<int, 16> lit_{};
};

}  // namespace platform
