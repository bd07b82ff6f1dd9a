#pragma once

#include "chart/layout.h"
#include "console/screen.h"
#include "platform/terminal/block_cell.h"
#include "platform/terminal/braille_cell.h"

namespace platform {

// The chart screen's text rows, from chart::first_text_row down (legend,
// readings, scan count, prompts); the rows above hold the plot and the time
// axis.
inline constexpr int chart_text_rows = console::Screen::chart_rows - (chart::first_text_row - 1);
// The plot's pixels: all of the chart's above its text rows.
inline constexpr int plot_pixel_rows = (chart::first_text_row - 1) * console::Screen::cell_height;

// The least terminal the text screen (its 25 rows less a blank one) and the
// text chart are shown in.
inline constexpr int least_terminal_columns = console::Screen::columns;
inline constexpr int least_terminal_rows = console::Screen::text_rows - 1;

// How a text chart fills a terminal: the plot shared out over as many cells
// as the terminal offers (a finer trace in a larger terminal, down to 20
// rows in the least one), and the chart's text rows right below it, 80
// columns as the screen has them. A dot never stands for less than a
// pixel. Rows and columns count from 1.
struct TextChartLayout {
  int plot_columns = console::Screen::columns;
  int plot_rows = chart::first_text_row - 1;

  // The layout for a terminal of at least the least size.
  static TextChartLayout filling(int terminal_columns, int terminal_rows);

  // The terminal rows the chart takes.
  int rows() const { return plot_rows + chart_text_rows; }
  // The terminal row of a text row of the screen (27 to 30).
  int text_row(int screen_row) const { return plot_rows + screen_row - chart::first_text_row + 1; }
  // The plot cell that holds a pixel of the plot.
  int column_of_pixel(int x) const;
  int row_of_pixel(int y) const;
  // The pixels each dot of a plot cell stands for.
  BrailleDots braille_dots(int row, int column) const;
  BlockDots block_dots(int row, int column) const;

  friend bool operator==(const TextChartLayout&, const TextChartLayout&) = default;
};

}  // namespace platform
