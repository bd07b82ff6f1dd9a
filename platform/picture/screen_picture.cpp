/*
 * Paints the screen model into a Picture. In text mode each glyph row byte is expanded through a
 * 256-entry table into eight pixels of one grey on black. In chart mode each pixel index goes
 * through the screen's 16-colour palette. render_screen sizes the picture for the mode and paints
 * it all, while render_area repaints one rectangle of a picture already at that height.
 * draw_text_cursor paints over the cells afterwards.
 */
#include "platform/picture/screen_picture.h"

#include <algorithm>

#include "platform/picture/screen_dump.h"

namespace platform {

namespace {

using console::Screen;

// With colour_level, 42 becomes (10710 + 31) / 63 = 170, so text is 0xFFAAAAAA.
constexpr console::Rgb6 text_foreground{42, 42, 42};
constexpr Argb black = 0xFF000000u;

// The eight pixels of each possible glyph row, lit pixels in the colour.
using RowPixels = std::array<Argb, Screen::cell_width>;
// Bit 7 is the leftmost pixel, so the byte 0x81 lights pixels 0 and 7.
std::array<RowPixels, 256> glyph_row_pixels(Argb lit) {
  std::array<RowPixels, 256> rows{};
  for (int bits = 0; bits < 256; ++bits) {
    for (int bit = 0; bit < Screen::cell_width; ++bit) rows[bits][bit] = (bits & (0x80 >> bit)) != 0 ? lit : black;
  }
  return rows;
}

// The cells that the area touches, whole.
void render_text_cells(const Screen& screen, const console::GlyphSource& glyphs, Picture& picture,
                       const PixelRect& area) {
  // The table is built once, on the first call. The area is widened to whole cells: an area at y
  // 20 with height 10 covers rows (20 / 16) + 1 = 2 to (29 / 16) + 1 = 2. All 16 lines of each
  // cell are copied, including those outside the area.
  static const std::array<RowPixels, 256> row_pixels = glyph_row_pixels(argb_of(text_foreground));
  const int first_row = area.y / Screen::cell_height + 1;
  const int last_row = (area.y + area.height - 1) / Screen::cell_height + 1;
  const int first_column = area.x / Screen::cell_width + 1;
  const int last_column = (area.x + area.width - 1) / Screen::cell_width + 1;
  for (int row = first_row; row <= last_row; ++row) {
    for (int column = first_column; column <= last_column; ++column) {
      const console::Glyph& glyph = glyphs.glyph(screen.cell(row, column).character);
      for (int line = 0; line < Screen::cell_height; ++line) {
        const RowPixels& pixels = row_pixels[glyph[line]];
        std::copy(pixels.begin(), pixels.end(),
                  picture.row((row - 1) * Screen::cell_height + line) + (column - 1) * Screen::cell_width);
      }
    }
  }
}

// The palette is converted once per call. Masking with 15 keeps every index within the 16 colours.
void render_pixel_plane(const Screen& screen, Picture& picture, const PixelRect& area) {
  std::array<Argb, 16> colours{};
  std::transform(screen.palette().begin(), screen.palette().end(), colours.begin(), argb_of);
  for (int y = area.y; y < area.y + area.height; ++y) {
    const std::uint8_t* indices = screen.pixel_row(y) + area.x;
    Argb* pixel = picture.row(y) + area.x;
    for (int x = 0; x < area.width; ++x) pixel[x] = colours[indices[x] & 15];
  }
}

}  // namespace

Argb argb_of(console::Rgb6 colour) {
  return 0xFF000000u | Argb{colour_level(colour.red)} << 16 | Argb{colour_level(colour.green)} << 8 |
         colour_level(colour.blue);
}

// Every pixel is reset to black, so the old contents are lost.
void Picture::set_height(int height) {
  height_ = height;
  pixels_.assign(static_cast<std::size_t>(width) * height, black);
}

// Text mode is 25 rows of 16 pixels, which is 400.
int picture_height(console::ScreenMode mode) {
  return mode == console::ScreenMode::text ? 25 * Screen::cell_height : Screen::chart_height;
}

// The picture is resized only when the mode's height differs from its own, so its buffer is kept
// otherwise. Every pixel is repainted in either case.
void render_screen(const Screen& screen, const console::GlyphSource& glyphs, Picture& picture) {
  const int height = picture_height(screen.mode());
  if (picture.height() != height) picture.set_height(height);
  render_area(screen, glyphs, picture, {0, 0, Picture::width, height});
}

void render_area(const Screen& screen, const console::GlyphSource& glyphs, Picture& picture, const PixelRect& area) {
  if (screen.mode() == console::ScreenMode::text) {
    render_text_cells(screen, glyphs, picture, area);
  } else {
    render_pixel_plane(screen, picture, area);
  }
}

// A column past the last, such as 81, is clamped to 80, giving x = 79 * 8 = 632.
PixelRect cell_area(int row, int column) {
  column = std::min(column, static_cast<int>(Screen::columns));
  return {(column - 1) * Screen::cell_width, (row - 1) * Screen::cell_height, Screen::cell_width,
          Screen::cell_height};
}

void draw_text_cursor(const Screen& screen, Picture& picture) {
  const PixelRect cell = cell_area(screen.raw_cursor_row(), screen.raw_cursor_column());
  const int first_line = screen.text_cursor() == console::TextCursor::lower_half ? Screen::cell_height / 2
                                                                                  : Screen::cell_height - 2;
  for (int line = first_line; line < Screen::cell_height; ++line) {
    Argb* pixel = picture.row(cell.y + line) + cell.x;
    std::fill(pixel, pixel + cell.width, argb_of(text_foreground));
  }
}

}  // namespace platform
