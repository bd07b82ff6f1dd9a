/*
 * Keeps the console screen as a grid of character cells, with a pixel plane in chart mode, and
 * records the changed pixel areas in damage_. put_character stores a cell, paints it into the
 * plane when one exists and marks its rectangle; line_end moves down a row or scrolls rows 1 to
 * R-1. Every change ends with touch(). set_mode and clear reset cells, pixels and cursor to the
 * mode's blanks and damage the whole screen.
 */
#include "console/screen.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace console {

namespace {

constexpr std::uint8_t text_colour = 7;     // light grey on black
// The drawing colour that each switch into chart mode starts with.
constexpr std::uint8_t chart_start_colour = 15;

// For each byte of a glyph row, its eight pixels as 0 (unlit) or 0xFF
// (lit), leftmost pixel first in memory.
constexpr std::array<std::array<std::uint8_t, Screen::cell_width>, 256> lit_masks = [] {
  std::array<std::array<std::uint8_t, Screen::cell_width>, 256> masks{};
  for (std::size_t bits = 0; bits < masks.size(); ++bits) {
    for (std::size_t dx = 0; dx < Screen::cell_width; ++dx) {
      // The mask 0x80 >> dx tests bit 7 first, so, for example, bits 0xA0 give FF, 0, FF, 0, 0, 0,
      // 0, 0.
      masks[bits][dx] = (bits & (0x80u >> dx)) != 0 ? 0xFF : 0;
    }
  }
  return masks;
}();

}  // namespace

// pixels_ starts empty, so until set_mode switches to chart, paint_cell and set_pixel do nothing
// and pixel reads 0.
Screen::Screen(const GlyphSource& glyphs)
    : glyphs_(glyphs), cells_(static_cast<std::size_t>(columns * rows())), palette_(start_palette) {}

Cell Screen::blank_cell() const {
  return mode_ == ScreenMode::text ? Cell{' ', text_colour} : Cell{' ', 0};
}

std::size_t Screen::cell_index(int row, int column) const {
  if (row < 1 || row > rows() || column < 1 || column > columns) {
    throw std::out_of_range("screen cell outside the screen");
  }
  // Rows and columns are 1-based and the grid is row-major: row 2, column 1 is index columns.
  return static_cast<std::size_t>((row - 1) * columns + (column - 1));
}

bool Screen::on_plane(int x, int y) {
  return x >= 0 && x < chart_width && y >= 0 && y < chart_height;
}

std::size_t Screen::pixel_index(int x, int y) const {
  return static_cast<std::size_t>(y * chart_width + x);
}

const Cell& Screen::cell(int row, int column) const { return cells_[cell_index(row, column)]; }

std::uint8_t Screen::pixel(int x, int y) const {
  if (!on_plane(x, y)) {
    throw std::out_of_range("pixel outside the chart plane");
  }
  return pixels_.empty() ? 0 : pixels_[pixel_index(x, y)];
}

void Screen::set_mode(ScreenMode mode) {
  // Setting the current mode again keeps the contents; only a change clears them.
  if (mode == mode_) {
    return;
  }
  mode_ = mode;
  cells_.assign(static_cast<std::size_t>(columns * rows()), blank_cell());
  palette_ = start_palette;
  if (mode == ScreenMode::chart) {
    pixels_.assign(static_cast<std::size_t>(chart_width * chart_height), 0);
    colour_ = chart_start_colour;
  } else {
    pixels_.clear();
    // Releases the plane's memory while in text mode.
    pixels_.shrink_to_fit();
    colour_ = text_colour;
  }
  row_ = 1;
  column_ = 1;
  damage_.add_whole();
  touch();
}

void Screen::clear() {
  std::fill(cells_.begin(), cells_.end(), blank_cell());
  std::fill(pixels_.begin(), pixels_.end(), std::uint8_t{0});
  row_ = 1;
  column_ = 1;
  damage_.add_whole();
  touch();
}

void Screen::move_cursor(int row, int column) {
  row_ = row;
  column_ = column;
  touch();
}

void Screen::put_character(std::uint8_t character) {
  // A cursor in the pending-wrap column moves to the next line first, so a line is wrapped only
  // when another character arrives.
  if (column_ == pending_wrap_column) {
    line_end();
  }
  const std::uint8_t colour = mode_ == ScreenMode::text ? text_colour : colour_;
  cells_[cell_index(row_, column_)] = Cell{character, colour};
  paint_cell(row_, column_);
  damage_cell(row_, column_);
  ++column_;
  touch();
}

void Screen::line_end() {
  column_ = 1;
  const int bottom = rows();
  // From the bottom row the cursor moves up to R-1 before scrolling, so wrapping text never writes
  // the bottom row; from row R-1 the region scrolls and the cursor stays.
  if (row_ == bottom) {
    row_ = bottom - 1;
    scroll_region();
  } else if (row_ == bottom - 1) {
    scroll_region();
  } else {
    ++row_;
  }
  touch();
}

// Rows 2..R-1 move up one row and row R-1 becomes blank; the bottom row R
// keeps its cells and pixels.
void Screen::scroll_region() {
  const int last = rows() - 1;
  const auto row_start = [this](int row) { return cells_.begin() + static_cast<std::ptrdiff_t>(cell_index(row, 1)); };
  std::copy(row_start(2), row_start(last + 1), row_start(1));
  std::fill(row_start(last), row_start(last + 1), blank_cell());
  // Damages the pixel rows of text rows 1 to R-1 across the full width.
  damage_.add(0, chart_width - 1, 0, last * cell_height - 1);
  if (pixels_.empty()) {
    return;
  }
  const auto line_start = [this](int y) { return pixels_.begin() + static_cast<std::ptrdiff_t>(pixel_index(0, y)); };
  const int region_end = last * cell_height;
  // Pixel lines move up by one cell height inside the region; lines from region_end on, the bottom
  // row's, are left alone.
  std::copy(line_start(cell_height), line_start(region_end), line_start(0));
  std::fill(line_start(region_end - cell_height), line_start(region_end), std::uint8_t{0});
}

// Chart mode shows text by painting the whole cell: the glyph's pixels in
// the cell's colour, all others in colour 0.
void Screen::paint_cell(int row, int column) {
  if (pixels_.empty()) {
    return;
  }
  const Cell& c = cell(row, column);
  const Glyph& glyph = glyphs_.glyph(c.character);
  const int left = (column - 1) * cell_width;
  const int top = (row - 1) * cell_height;
  // A glyph row's eight pixels at once.
  static_assert(cell_width == sizeof(std::uint64_t));
  // Multiplying a byte by 0x0101010101010101 repeats it in all eight bytes; colour 15 gives
  // 0x0F0F0F0F0F0F0F0F, and ANDing with a mask keeps it only on lit pixels.
  const std::uint64_t colour = std::uint64_t{c.colour} * 0x0101010101010101u;
  for (int dy = 0; dy < cell_height; ++dy) {
    std::uint64_t pixels = 0;
    // Both copies go in memory order, so the leftmost pixel stays first on any byte order.
    std::memcpy(&pixels, lit_masks[glyph[static_cast<std::size_t>(dy)]].data(), sizeof pixels);
    pixels &= colour;
    std::memcpy(&pixels_[pixel_index(left, top + dy)], &pixels, sizeof pixels);
  }
}

void Screen::damage_cell(int row, int column) {
  const int left = (column - 1) * cell_width;
  const int top = (row - 1) * cell_height;
  damage_.add(left, left + cell_width - 1, top, top + cell_height - 1);
}

void Screen::set_text_cursor(TextCursor cursor) {
  text_cursor_ = cursor;
  touch();
}

void Screen::set_palette_entry(int index, Rgb6 colour) {
  // at() throws std::out_of_range for an index outside the palette; any pixel may use the entry,
  // so everything is damaged.
  palette_.at(static_cast<std::size_t>(index)) = colour;
  damage_.add_whole();
  touch();
}

void Screen::set_pixel(int x, int y, std::uint8_t colour) {
  // Off-plane or text-mode writes are ignored, whereas pixel() throws for a point off the plane.
  if (pixels_.empty() || !on_plane(x, y)) {
    return;
  }
  pixels_[pixel_index(x, y)] = colour;
  damage_.add(x, x, y, y);
  touch();
}

}  // namespace console
