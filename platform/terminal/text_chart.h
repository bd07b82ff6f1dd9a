#pragma once

#include <cstdint>
#include <vector>

#include "console/screen.h"
#include "console/screen_damage.h"
#include "platform/terminal/text_chart_layout.h"

namespace platform {

// One cell of the chart screen as a terminal shows it in text: a character
// and the palette index of its colour, on black.
struct ChartTextCell {
  char32_t character = U' ';
  std::uint8_t colour = 0;
  friend bool operator==(const ChartTextCell&, const ChartTextCell&) = default;
};

// A cell to draw afresh, at its row and column of the terminal (from 1).
struct ChangedChartCell {
  int row = 1;
  int column = 1;
  ChartTextCell cell;
  friend bool operator==(const ChangedChartCell&, const ChangedChartCell&) = default;
};

// The characters that the rows of the plot are drawn in: braille dots, or
// the PC's half blocks where the terminal's fonts have no braille.
enum class ChartGlyphs { braille, half_blocks };

// The chart screen drawn as text in a terminal, laid out as the layout
// says: the plot's cells as braille or half block characters, the text
// rows' cells as their characters; a blank (nothing lit, or a blank
// character) is in colour 0. It keeps the cells last drawn, so that a frame
// draws only the cells that the damage names and that then show otherwise.
class TextChart {
 public:
  explicit TextChart(ChartGlyphs glyphs) : glyphs_(glyphs) {}
  // The next frame draws every cell (after a clear or a resize).
  void forget();
  // Lays the chart out anew; a layout that differs draws every cell next.
  void lay_out(const TextChartLayout& layout);
  const TextChartLayout& layout() const { return layout_; }
  // Takes the damage of a screen in the chart mode and returns the cells to
  // draw afresh, row by row from the top, left to right; they count as
  // drawn afterwards.
  std::vector<ChangedChartCell> update(const console::Screen& screen, console::ScreenDamage& damage);

 private:
  ChartTextCell plot_cell(const console::Screen& screen, int row, int column) const;
  void compare(int row, int column, const ChartTextCell& now, std::vector<ChangedChartCell>& changed);
  void compare_plot(const console::Screen& screen, int row, int first_column, int last_column,
                    std::vector<ChangedChartCell>& changed);
  void compare_text(const console::Screen& screen, int screen_row, int first_column, int last_column,
                    std::vector<ChangedChartCell>& changed);

  ChartGlyphs glyphs_;
  TextChartLayout layout_;
  // The cells drawn, row by row of the plot's width; the text rows use
  // their first 80.
  std::vector<ChartTextCell> shown_;
};

}  // namespace platform
