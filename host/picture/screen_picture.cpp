/*
 * Paints the screen model into a picture of ARGB pixels and compares such pictures. render_screen
 * sizes the picture for the mode. In text mode it draws each cell's glyph rows from a table of
 * ready-made eight-pixel rows, one per byte value. In chart mode it maps each pixel's palette
 * index through the sixteen palette colours. draw_text_cursor paints over a rendered text picture.
 * changed_bands finds differences in bands one cell tall, and copy_area carries such an area from
 * one picture into another.
 */
#include "host/picture/screen_picture.h"

#include <algorithm>
#include <cstring>

#include "host/picture/screen_dump.h"

namespace host {

namespace {

using console::Screen;

constexpr console::Rgb6 text_foreground{42, 42, 42};
constexpr Argb black = 0xFF000000u;

// The eight pixels of each possible glyph row, lit pixels in the colour.
using RowPixels = std::array<Argb, Screen::cell_width>;
// The table index is a glyph row's byte, with bit 7 as the leftmost pixel: 0x81 lights pixels 0
// and 7.
std::array<RowPixels, 256> glyph_row_pixels(Argb lit) {
  std::array<RowPixels, 256> rows{};
  for (int bits = 0; bits < 256; ++bits) {
    for (int bit = 0; bit < Screen::cell_width; ++bit) rows[bits][bit] = (bits & (0x80 >> bit)) != 0 ? lit : black;
  }
  return rows;
}

void render_text_cells(const Screen& screen, const console::GlyphSource& glyphs, Picture& picture) {
  // This table is built once, on the first call, and reused afterwards, since the text colour
  // never changes.
  static const std::array<RowPixels, 256> row_pixels = glyph_row_pixels(argb_of(text_foreground));
  for (int row = 1; row <= screen.rows(); ++row) {
    for (int column = 1; column <= Screen::columns; ++column) {
      const console::Glyph& glyph = glyphs.glyph(screen.cell(row, column).character);
      for (int line = 0; line < Screen::cell_height; ++line) {
        const RowPixels& pixels = row_pixels[glyph[line]];
        std::copy(pixels.begin(), pixels.end(),
                  picture.row((row - 1) * Screen::cell_height + line) + (column - 1) * Screen::cell_width);
      }
    }
  }
}

void render_pixel_plane(const Screen& screen, Picture& picture) {
  std::array<Argb, 16> colours{};
  std::transform(screen.palette().begin(), screen.palette().end(), colours.begin(), argb_of);
  for (int y = 0; y < picture.height(); ++y) {
    const std::uint8_t* indices = screen.pixel_row(y);
    Argb* pixel = picture.row(y);
    // Masking with 15 keeps any byte within the sixteen-entry colour table.
    for (int x = 0; x < Picture::width; ++x) pixel[x] = colours[indices[x] & 15];
  }
}

// First and last index at which two rows differ, or none.
bool differing_span(const Argb* a, const Argb* b, int& first, int& last) {
  // A whole-row compare comes first, so the two scans below run only on rows known to differ and
  // always stop inside the row.
  if (std::memcmp(a, b, Picture::width * sizeof(Argb)) == 0) return false;
  first = 0;
  while (a[first] == b[first]) ++first;
  last = Picture::width - 1;
  while (a[last] == b[last]) --last;
  return true;
}

}  // namespace

Argb argb_of(console::Rgb6 colour) {
  // Each six-bit channel is widened to eight bits by colour_level, and alpha is fully opaque.
  return 0xFF000000u | Argb{colour_level(colour.red)} << 16 | Argb{colour_level(colour.green)} << 8 |
         colour_level(colour.blue);
}

void Picture::set_height(int height) {
  height_ = height;
  // Resizing refills every pixel with black, so the picture holds nothing until it is rendered
  // again.
  pixels_.assign(static_cast<std::size_t>(width) * height, black);
}

int picture_height(console::ScreenMode mode) {
  // The text picture is 25 cell rows tall.
  return mode == console::ScreenMode::text ? 25 * Screen::cell_height : Screen::chart_height;
}

void render_screen(const Screen& screen, const console::GlyphSource& glyphs, Picture& picture) {
  const int height = picture_height(screen.mode());
  // The picture is reallocated only when its height must change; otherwise every pixel is simply
  // overwritten.
  if (picture.height() != height) picture.set_height(height);
  if (screen.mode() == console::ScreenMode::text) {
    render_text_cells(screen, glyphs, picture);
  } else {
    render_pixel_plane(screen, picture);
  }
}

void draw_text_cursor(const Screen& screen, Picture& picture) {
  // A raw cursor column past the right edge is drawn in the last column.
  const int column = std::min(screen.raw_cursor_column(), static_cast<int>(Screen::columns));
  // For a cell of h lines, the lower-half cursor fills lines h/2 to h-1, and any other cursor
  // fills the last two lines.
  const int first_line = screen.text_cursor() == console::TextCursor::lower_half ? Screen::cell_height / 2
                                                                                  : Screen::cell_height - 2;
  for (int line = first_line; line < Screen::cell_height; ++line) {
    Argb* pixel = picture.row((screen.raw_cursor_row() - 1) * Screen::cell_height + line) +
                  (column - 1) * Screen::cell_width;
    std::fill(pixel, pixel + Screen::cell_width, argb_of(text_foreground));
  }
}

std::vector<PixelRect> changed_bands(const Picture& before, const Picture& after) {
  std::vector<PixelRect> bands;
  for (int top = 0; top < after.height(); top += Screen::cell_height) {
    // Unlike the palette-index version, each rectangle's height is trimmed to the first and last
    // differing rows inside the band.
    int left = Picture::width, right = -1, first_row = -1, last_row = -1;
    // Each band reads a full cell height of rows, in both pictures.
    for (int y = top; y < top + Screen::cell_height; ++y) {
      int first = 0, last = 0;
      if (!differing_span(before.row(y), after.row(y), first, last)) continue;
      left = std::min(left, first);
      right = std::max(right, last);
      if (first_row < 0) first_row = y;
      last_row = y;
    }
    if (right >= 0) bands.push_back({left, first_row, right - left + 1, last_row - first_row + 1});
  }
  return bands;
}

void copy_area(const Picture& from, const PixelRect& area, Picture& to) {
  // This copies only the area's columns, row by row; both pictures must contain the area.
  for (int y = area.y; y < area.y + area.height; ++y) std::copy_n(from.row(y) + area.x, area.width, to.row(y) + area.x);
}

}  // namespace host
