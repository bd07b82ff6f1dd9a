#include "platform/terminal/text_chart_layout.h"

#include <algorithm>

namespace platform {
namespace {

using console::Screen;

// Braille has the most dots to a cell: 2 across, 4 down.
constexpr int most_plot_columns = Screen::chart_width / 2;
constexpr int most_plot_rows = plot_pixel_rows / 4;

// Where dot `dot` of `dots` across `pixels` begins: the pixels are shared
// out as evenly as whole pixels allow.
int dot_edge(int dot, int dots, int pixels) { return dot * pixels / dots; }

// The last cell of `cells` across `pixels` whose first pixel is at or
// before `pixel`.
int cell_of_pixel(int pixel, int cells, int pixels) { return ((pixel + 1) * cells - 1) / pixels + 1; }

template <std::size_t Columns, std::size_t Rows>
CellDots<Columns, Rows> dots_of(const TextChartLayout& layout, int row, int column) {
  constexpr int across = int(Columns), down = int(Rows);
  CellDots<Columns, Rows> dots;
  for (int i = 0; i <= across; ++i) {
    dots.x[std::size_t(i)] = dot_edge((column - 1) * across + i, layout.plot_columns * across, Screen::chart_width);
  }
  for (int i = 0; i <= down; ++i) {
    dots.y[std::size_t(i)] = dot_edge((row - 1) * down + i, layout.plot_rows * down, plot_pixel_rows);
  }
  return dots;
}

}  // namespace

TextChartLayout TextChartLayout::filling(int terminal_columns, int terminal_rows) {
  return {std::clamp(terminal_columns, least_terminal_columns, most_plot_columns),
          std::clamp(terminal_rows - chart_text_rows, least_terminal_rows - chart_text_rows, most_plot_rows)};
}

int TextChartLayout::column_of_pixel(int x) const { return cell_of_pixel(x, plot_columns, Screen::chart_width); }

int TextChartLayout::row_of_pixel(int y) const { return cell_of_pixel(y, plot_rows, plot_pixel_rows); }

BrailleDots TextChartLayout::braille_dots(int row, int column) const { return dots_of<2, 4>(*this, row, column); }

BlockDots TextChartLayout::block_dots(int row, int column) const { return dots_of<1, 2>(*this, row, column); }

}  // namespace platform
