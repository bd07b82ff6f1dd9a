#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "console/colours.h"
#include "console/host_interface.h"
#include "console/screen_damage.h"
#include "console/types.h"

namespace console {

struct Cell {
  std::uint8_t character = ' ';
  std::uint8_t colour = 7;  // light grey in text mode; a palette index in chart mode
  friend bool operator==(const Cell&, const Cell&) = default;
};

// The screen model: cells, cursor with its pending-wrap column 81, scroll
// region, bottom row and, in chart mode, the 640x480 pixel plane and palette.
// It knows nothing of hosts; back ends read it, tests inspect it.
class Screen {
 public:
  static constexpr int columns = 80;
  // Rows of the text mode, whose last row the programs keep for their
  // status line, and of the chart mode.
  static constexpr int text_rows = 25;
  static constexpr int chart_rows = 30;
  static constexpr int pending_wrap_column = 81;
  static constexpr int chart_width = 640;
  static constexpr int chart_height = 480;
  static constexpr int cell_width = 8;
  static constexpr int cell_height = 16;

  explicit Screen(const GlyphSource& glyphs);

  ScreenMode mode() const { return mode_; }
  int rows() const { return mode_ == ScreenMode::text ? text_rows : chart_rows; }
  // Rows and columns count from 1.
  const Cell& cell(int row, int column) const;
  int raw_cursor_row() const { return row_; }
  int raw_cursor_column() const { return column_; }
  std::uint8_t current_colour() const { return colour_; }
  TextCursor text_cursor() const { return text_cursor_; }
  // Pixel plane of the chart mode (colour indices); 0 everywhere in text
  // mode, which has no plane.
  std::uint8_t pixel(int x, int y) const;
  // Row y of the chart plane, chart_width colour indices, for a host that
  // shows the plane whole; chart mode only.
  const std::uint8_t* pixel_row(int y) const { return pixels_.data() + static_cast<std::size_t>(y) * chart_width; }
  const std::array<Rgb6, 16>& palette() const { return palette_; }
  // Grows with every visible change, so a host can tell when to redraw.
  std::uint64_t version() const { return version_; }
  // Where the picture changed since the display last took the changes; the
  // cursor is no part of the picture.
  ScreenDamage& damage() { return damage_; }

  // Mode switch; the caller has checked that the host can show the mode.
  // Asking for the mode in force changes nothing.
  void set_mode(ScreenMode mode);
  void clear();
  // Moves the cursor; the caller has range-checked the coordinates.
  void move_cursor(int row, int column);
  void put_character(std::uint8_t character);
  void line_end();
  void set_colour(std::uint8_t colour) { colour_ = colour; }
  void set_text_cursor(TextCursor cursor);
  void set_palette_entry(int index, Rgb6 colour);
  // Pixel drawing clips silently; text mode has no plane and ignores it.
  void set_pixel(int x, int y, std::uint8_t colour);
  void draw_line(int x1, int y1, int x2, int y2, std::uint8_t colour);

 private:
  Cell blank_cell() const;
  std::size_t cell_index(int row, int column) const;
  std::size_t pixel_index(int x, int y) const;
  static bool on_plane(int x, int y);
  void scroll_region();
  void paint_cell(int row, int column);
  void touch() { ++version_; }
  void damage_cell(int row, int column);

  const GlyphSource& glyphs_;
  ScreenMode mode_ = ScreenMode::text;
  std::vector<Cell> cells_;
  std::vector<std::uint8_t> pixels_;
  std::array<Rgb6, 16> palette_{};
  int row_ = 1;
  int column_ = 1;
  std::uint8_t colour_ = 7;
  TextCursor text_cursor_ = TextCursor::hidden;
  std::uint64_t version_ = 0;
  ScreenDamage damage_;
};

static_assert(ScreenDamage::picture_width == Screen::chart_width && ScreenDamage::picture_rows == Screen::chart_height);

}  // namespace console
