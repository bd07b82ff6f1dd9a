/*
 * Maps plot cells of the text chart to the characters in screen rows above its text rows. A plot
 * cell whose middle pixel falls on a non-blank character finds the run of non-blank characters
 * around that character. The run is then written one character per cell along a single plot row,
 * starting at the first plot cell whose middle lies in the run's first character.
 */
#include "platform/terminal/plot_labels.h"

#include "console/cp437.h"

namespace platform {
namespace {

using console::Screen;

bool blank(const Screen& screen, int screen_row, int column) {
  return console::cp437_to_unicode(screen.cell(screen_row, column).character) == U' ';
}

// The middle pixel of a plot cell, across and down.
struct Middle {
  int x = 0;
  int y = 0;
};

Middle middle_of(const TextChartLayout& layout, int row, int column) {
  const BlockDots edges = layout.block_dots(row, column);
  // The middle is the midpoint of two edges, rounded down: edges at 10 and 14 across give (10 + 14
  // - 1) / 2 = 11.
  return {(edges.x[0] + edges.x[1] - 1) / 2, (edges.y[0] + edges.y[2] - 1) / 2};
}

// The first plot column whose middle lies at or right of pixel x, and the
// first plot row whose middle lies at or below pixel y.
int first_column_from(const TextChartLayout& layout, int x) {
  // The column holding pixel x may have its middle left of x, so the loop steps right until the
  // middle reaches x.
  int column = layout.column_of_pixel(x);
  while (middle_of(layout, 1, column).x < x) ++column;
  return column;
}

int first_row_from(const TextChartLayout& layout, int y) {
  int row = layout.row_of_pixel(y);
  while (middle_of(layout, row, 1).y < y) ++row;
  return row;
}

}  // namespace

std::optional<ChartTextCell> plot_label_cell(const Screen& screen, const TextChartLayout& layout, int row,
                                             int column) {
  const Middle middle = middle_of(layout, row, column);
  // Pixels count from 0 and screen cells from 1, hence the division followed by + 1.
  const int screen_row = middle.y / Screen::cell_height + 1;
  const int screen_column = middle.x / Screen::cell_width + 1;
  if (blank(screen, screen_row, screen_column)) return std::nullopt;
  int first = screen_column;
  while (first > 1 && !blank(screen, screen_row, first - 1)) --first;
  int last = screen_column;
  while (last < Screen::columns && !blank(screen, screen_row, last + 1)) ++last;
  const int label_row = first_row_from(layout, (screen_row - 1) * Screen::cell_height);
  const int label_column = first_column_from(layout, (first - 1) * Screen::cell_width);
  const int index = column - label_column;
  // Cells past the run's length, and cells on other plot rows whose middle lies in the run, come
  // back empty rather than nothing, so they show neither dots nor text.
  if (row != label_row || index > last - first) return ChartTextCell{};
  const console::Cell& shown = screen.cell(screen_row, first + index);
  return ChartTextCell{console::cp437_to_unicode(shown.character), shown.colour};
}

bool row_holds_text(const Screen& screen, int screen_row) {
  for (int column = 1; column <= Screen::columns; ++column) {
    if (!blank(screen, screen_row, column)) return true;
  }
  return false;
}

PlotRows plot_rows_of_screen_row(const TextChartLayout& layout, int screen_row) {
  const int top = (screen_row - 1) * Screen::cell_height;
  // The first and last plot rows are those holding the screen row's top and bottom pixel rows.
  return {layout.row_of_pixel(top), layout.row_of_pixel(top + Screen::cell_height - 1)};
}

}  // namespace platform
