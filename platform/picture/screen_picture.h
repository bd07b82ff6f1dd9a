#pragma once

#include <cstdint>
#include <vector>

#include "console/host_interface.h"
#include "console/screen.h"
#include "platform/picture/pixel_rect.h"

namespace platform {

// One colour as the window shows it: 0xAARRGGBB.
using Argb = std::uint32_t;

// A palette colour with each component at its 8-bit level.
Argb argb_of(console::Rgb6 colour);

// The screen at one pixel per pixel: 640x400 in the text mode (80x25 cells
// of 8x16), 640x480 in the chart mode.
class Picture {
 public:
  static constexpr int width = console::Screen::chart_width;

  int height() const { return height_; }
  void set_height(int height);
  Argb* row(int y) { return pixels_.data() + static_cast<std::size_t>(y) * width; }
  const Argb* row(int y) const { return pixels_.data() + static_cast<std::size_t>(y) * width; }
  Argb at(int x, int y) const { return row(y)[x]; }

 private:
  int height_ = 0;
  std::vector<Argb> pixels_;
};

int picture_height(console::ScreenMode mode);

// Paints the screen model into the picture (without the text cursor).
void render_screen(const console::Screen& screen, const console::GlyphSource& glyphs, Picture& picture);
// Paints one area of it into a picture of the screen's height; the text
// mode paints the cells the area touches whole.
void render_area(const console::Screen& screen, const console::GlyphSource& glyphs, Picture& picture,
                 const PixelRect& area);

// The pixels of one cell (rows and columns count from 1); the pending-wrap
// column, where the text cursor may wait, gives the last column's.
PixelRect cell_area(int row, int column);

// Paints the text cursor of the screen over its cell: an underline while
// overtyping, the lower half of the cell while inserting. The pending-wrap
// column shows it in the last column.
void draw_text_cursor(const console::Screen& screen, Picture& picture);

}  // namespace platform
