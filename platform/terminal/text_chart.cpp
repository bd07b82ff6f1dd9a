#include "platform/terminal/text_chart.h"

#include "chart/layout.h"
#include "console/cp437.h"
#include "platform/picture/screen_changes.h"
#include "platform/terminal/block_cell.h"
#include "platform/terminal/braille_cell.h"

namespace platform {
namespace {

using console::Screen;

constexpr int chart_rows = Screen::chart_height / Screen::cell_height;
static_assert(braille_cell_width == Screen::cell_width && braille_cell_height == Screen::cell_height);
static_assert(block_cell_width == Screen::cell_width && block_cell_height == Screen::cell_height);

std::size_t cell_index(int row, int column) { return std::size_t((row - 1) * Screen::columns + column - 1); }

ChartTextCell plot_cell(const std::uint8_t* top_left, ChartGlyphs glyphs) {
  if (glyphs == ChartGlyphs::half_blocks) {
    const BlockCell blocks = pack_block_cell(top_left, Screen::chart_width);
    return {block_character(blocks), blocks.colour};
  }
  const BrailleCell braille = pack_braille_cell(top_left, Screen::chart_width);
  if (braille.dots == 0) return {};
  return {braille_character(braille.dots), braille.colour};
}

}  // namespace

ChartTextCell chart_text_cell(const Screen& screen, int row, int column, ChartGlyphs glyphs) {
  if (row >= chart::first_text_row) {
    const console::Cell& cell = screen.cell(row, column);
    const char32_t character = console::cp437_to_unicode(cell.character);
    // A blank looks the same in every colour.
    if (character == U' ') return {};
    return {character, cell.colour};
  }
  const std::uint8_t* top_left = screen.pixel_row((row - 1) * Screen::cell_height) + (column - 1) * Screen::cell_width;
  return plot_cell(top_left, glyphs);
}

void TextChart::forget() { shown_.clear(); }

void TextChart::compare(const Screen& screen, int row, int column, std::vector<ChangedChartCell>& changed) {
  const ChartTextCell now = chart_text_cell(screen, row, column, glyphs_);
  ChartTextCell& shown = shown_[cell_index(row, column)];
  if (shown == now) return;
  shown = now;
  changed.push_back({row, column, now});
}

std::vector<ChangedChartCell> TextChart::update(const Screen& screen, console::ScreenDamage& damage) {
  const ScreenChanges changes = take_changes(damage, console::ScreenMode::chart, Screen::cell_height);
  std::vector<ChangedChartCell> changed;
  const bool first = shown_.empty();
  // A cell never shown differs from every cell the screen can hold.
  if (first) shown_.assign(std::size_t(chart_rows * Screen::columns), ChartTextCell{U'\0', 0});
  if (first || changes.whole) {
    for (int row = 1; row <= chart_rows; ++row) {
      for (int column = 1; column <= Screen::columns; ++column) compare(screen, row, column, changed);
    }
    return changed;
  }
  for (const PixelRect& band : changes.areas) {
    const int row = band.y / Screen::cell_height + 1;
    const int last_column = (band.x + band.width - 1) / Screen::cell_width + 1;
    for (int column = band.x / Screen::cell_width + 1; column <= last_column; ++column) {
      compare(screen, row, column, changed);
    }
  }
  return changed;
}

}  // namespace platform
