#pragma once

#include <cstdint>
#include <vector>

#include "console/screen.h"
#include "console/screen_damage.h"

namespace platform {

// One cell of the chart screen as a terminal shows it in text: a character
// and the palette index of its colour, on black.
struct ChartTextCell {
  char32_t character = U' ';
  std::uint8_t colour = 0;
  friend bool operator==(const ChartTextCell&, const ChartTextCell&) = default;
};

// A cell to draw afresh; rows and columns count from 1.
struct ChangedChartCell {
  int row = 1;
  int column = 1;
  ChartTextCell cell;
  friend bool operator==(const ChangedChartCell&, const ChangedChartCell&) = default;
};

// The characters that the rows of the plot are drawn in: braille dots, or
// the PC's half blocks where the terminal's fonts have no braille.
enum class ChartGlyphs { braille, half_blocks };

// A cell of the chart screen: above the text rows its pixels as a braille
// or a half block character, below them its character; a blank (nothing
// lit, or a blank character) is in colour 0.
ChartTextCell chart_text_cell(const console::Screen& screen, int row, int column, ChartGlyphs glyphs);

// The cells of the chart screen last drawn as text, so that a frame draws
// only the cells that the damage names and that then show otherwise.
class TextChart {
 public:
  explicit TextChart(ChartGlyphs glyphs) : glyphs_(glyphs) {}
  // The next frame draws every cell (after a clear or a resize).
  void forget();
  // Takes the damage of a screen in the chart mode and returns the cells to
  // draw afresh, row by row from the top, left to right; they count as
  // drawn afterwards.
  std::vector<ChangedChartCell> update(const console::Screen& screen, console::ScreenDamage& damage);

 private:
  void compare(const console::Screen& screen, int row, int column, std::vector<ChangedChartCell>& changed);

  ChartGlyphs glyphs_;
  std::vector<ChartTextCell> shown_;
};

}  // namespace platform
