/*
 * Turns the chart-mode console screen into terminal text cells and reports only the cells whose
 * character or colour differ from what was last drawn. update takes the pixel damage and builds
 * one column span per terminal row: plot rows through the layout's pixel-to-cell mapping, text
 * rows through the screen's cell size. It widens the plot spans under screen rows that hold label
 * text, then compares every cell in each span against shown_. Clearing shown_, through forget or
 * through lay_out with a different layout, makes the next update draw every cell.
 */
#include "platform/terminal/text_chart.h"

#include <algorithm>
#include <climits>

#include "console/cp437.h"
#include "platform/picture/screen_changes.h"
#include "platform/terminal/plot_labels.h"

namespace platform {
namespace {

using console::Screen;

// The columns of one terminal row to look at again.
struct ColumnSpan {
  // Starting at INT_MAX and 0 makes a fresh span empty (first > last), so the first add sets both
  // ends; add(3,7) then add(10,12) gives 3..12, gap included.
  int first = INT_MAX;
  int last = 0;
  bool empty() const { return first > last; }
  void add(int from, int to) {
    first = std::min(first, from);
    last = std::max(last, to);
  }
};

ChartTextCell text_cell(const Screen& screen, int screen_row, int column) {
  const console::Cell& cell = screen.cell(screen_row, column);
  // The screen stores CP437 codes; the terminal gets Unicode.
  const char32_t character = console::cp437_to_unicode(cell.character);
  // A blank looks the same in every colour.
  if (character == U' ') return {};
  return {character, cell.colour};
}

// A change in a row that holds text may move that text's cells anywhere
// along the plot rows it covers.
void widen_to_labels(const Screen& screen, const TextChartLayout& layout, std::vector<ColumnSpan>& rows) {
  // Screen rows from 1 up to the first text row lie over the plot; only those holding text can
  // carry labels.
  for (int screen_row = 1; screen_row < chart::first_text_row; ++screen_row) {
    if (!row_holds_text(screen, screen_row)) continue;
    const PlotRows covered = plot_rows_of_screen_row(layout, screen_row);
    for (int row = covered.first; row <= covered.last; ++row) {
      ColumnSpan& span = rows[std::size_t(row - 1)];
      // Only rows that already have damage grow to the full plot width; rows with no damage stay
      // skipped.
      if (!span.empty()) span.add(1, layout.plot_columns);
    }
  }
}

}  // namespace

// An empty shown_ makes update treat the next frame as the first.
void TextChart::forget() { shown_.clear(); }

void TextChart::lay_out(const TextChartLayout& layout) {
  // An equal layout keeps shown_, so the next frame still sends only differences.
  if (layout == layout_) return;
  layout_ = layout;
  forget();
}

ChartTextCell TextChart::plot_cell(const Screen& screen, int row, int column) const {
  // A label covering the cell wins over the dots beneath it.
  if (const std::optional<ChartTextCell> label = plot_label_cell(screen, layout_, row, column)) return *label;
  const std::uint8_t* plane = screen.pixel_row(0);
  if (glyphs_ == ChartGlyphs::half_blocks) {
    const BlockCell blocks = pack_block_cell(plane, Screen::chart_width, layout_.block_dots(row, column));
    return {block_character(blocks), blocks.colour};
  }
  const BrailleCell braille = pack_braille_cell(plane, Screen::chart_width, layout_.braille_dots(row, column));
  // A braille cell with no dots lit becomes the default blank, like a blank text cell.
  if (braille.dots == 0) return {};
  return {braille_character(braille.dots), braille.colour};
}

void TextChart::compare(int row, int column, const ChartTextCell& now, std::vector<ChangedChartCell>& changed) {
  // Index is (row-1)*plot_columns + column-1; with 100 plot columns, row 3 column 5 is entry 204.
  ChartTextCell& shown = shown_[std::size_t((row - 1) * layout_.plot_columns + column - 1)];
  if (shown == now) return;
  shown = now;
  changed.push_back({row, column, now});
}

void TextChart::compare_plot(const Screen& screen, int row, int first_column, int last_column,
                             std::vector<ChangedChartCell>& changed) {
  for (int column = first_column; column <= last_column; ++column) {
    compare(row, column, plot_cell(screen, row, column), changed);
  }
}

void TextChart::compare_text(const Screen& screen, int screen_row, int first_column, int last_column,
                             std::vector<ChangedChartCell>& changed) {
  for (int column = first_column; column <= last_column; ++column) {
    compare(layout_.text_row(screen_row), column, text_cell(screen, screen_row, column), changed);
  }
}

std::vector<ChangedChartCell> TextChart::update(const Screen& screen, console::ScreenDamage& damage) {
  // Row by row of pixels: the plot's cells need not line up with the
  // screen's.
  const ScreenChanges changes = take_changes(damage, console::ScreenMode::chart, 1);
  std::vector<ChangedChartCell> changed;
  const bool first = shown_.empty();
  // A cell never shown differs from every cell the screen can hold.
  if (first) shown_.assign(std::size_t(layout_.rows() * layout_.plot_columns), ChartTextCell{U'\0', 0});
  std::vector<ColumnSpan> rows(std::size_t(layout_.rows()));
  // On a first or whole frame, plot rows span the plot's width and text rows span the screen's 80
  // columns.
  if (first || changes.whole) {
    for (int row = 1; row <= layout_.plot_rows; ++row) rows[std::size_t(row - 1)].add(1, layout_.plot_columns);
    for (int row = layout_.plot_rows + 1; row <= layout_.rows(); ++row) {
      rows[std::size_t(row - 1)].add(1, Screen::columns);
    }
  } else {
    for (const PixelRect& band : changes.areas) {
      // last_x is inclusive, so a band of width 1 maps to a single column.
      const int last_x = band.x + band.width - 1;
      // The band's top pixel decides whether it falls in the plot or in the text rows below it.
      if (band.y < plot_pixel_rows) {
        rows[std::size_t(layout_.row_of_pixel(band.y) - 1)].add(layout_.column_of_pixel(band.x),
                                                                 layout_.column_of_pixel(last_x));
      } else {
        // Pixel y becomes a 1-based screen row, then its terminal row; pixels 0 to cell_width-1 of
        // x map to column 1.
        const int row = layout_.text_row(band.y / Screen::cell_height + 1);
        rows[std::size_t(row - 1)].add(band.x / Screen::cell_width + 1, last_x / Screen::cell_width + 1);
      }
    }
  }
  // This runs after every span is built, so the widening also covers rows damaged by later bands.
  widen_to_labels(screen, layout_, rows);
  for (int row = 1; row <= layout_.rows(); ++row) {
    const ColumnSpan& span = rows[std::size_t(row - 1)];
    if (span.empty()) continue;
    if (row <= layout_.plot_rows) {
      compare_plot(screen, row, span.first, span.last, changed);
    } else {
      // This inverts text_row: with 20 plot rows, terminal row 21 is screen row
      // chart::first_text_row.
      compare_text(screen, row - layout_.plot_rows + chart::first_text_row - 1, span.first, span.last, changed);
    }
  }
  return changed;
}

}  // namespace platform
