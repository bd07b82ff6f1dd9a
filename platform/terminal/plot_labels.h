#pragma once

#include <optional>

#include "console/screen.h"
#include "platform/terminal/text_chart.h"
#include "platform/terminal/text_chart_layout.h"

namespace platform {

// Text that a program prints above the chart's text rows (a mark's number,
// how long a recorder was away) would be dots too small to read if drawn
// from its pixels. Instead each run of characters in a screen row is drawn
// as itself in the plot's cells, from the first cell whose middle lies in
// the run's first character, one cell a character; the other cells whose
// middle lies in the run are left blank, so that no piece of a glyph stands
// beside it.
//
// The cell a plot cell shows for the text there, or nothing where its
// middle lies in no character and its dots are drawn.
std::optional<ChartTextCell> plot_label_cell(const console::Screen& screen, const TextChartLayout& layout, int row,
                                             int column);

// Whether a screen row above the text rows holds any character: a change
// in it may move its labels' cells along the whole plot row.
bool row_holds_text(const console::Screen& screen, int screen_row);

// The plot rows that the pixels of a screen row above the text rows fall in.
struct PlotRows {
  int first = 1;
  int last = 0;
};
PlotRows plot_rows_of_screen_row(const TextChartLayout& layout, int screen_row);

}  // namespace platform
