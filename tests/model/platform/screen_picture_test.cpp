/*
 * Tests render_screen, which paints a Screen into an ARGB Picture: text mode at 640x400 in light
 * grey on black from the glyph rows, chart mode at 640x480 in the palette's colours.
 * draw_text_cursor is then applied to a rendered picture, and only the cursor's lines in its cell
 * may change.
 */
#include "platform/picture/screen_picture.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "tests/fakes.h"

namespace {

using console::Screen;
using platform::Argb;
using platform::Picture;

// Colours are ARGB with alpha 0xFF; 0xAA is 170, the level for 42 of 63.
constexpr Argb black = 0xFF000000u;
constexpr Argb light_grey = 0xFFAAAAAAu;  // 42 of 63

class ScreenPictureTest : public ::testing::Test {
 protected:
  Picture render() {
    Picture picture;
    platform::render_screen(screen, glyphs, picture);
    return picture;
  }

  fakes::FakeGlyphs glyphs;
  Screen screen{glyphs};
};

TEST_F(ScreenPictureTest, TextModeIsLightGreyOnBlackAt640x400) {
  screen.move_cursor(2, 3);
  screen.put_character('A');  // the fake glyph's top row is 0x41: pixels 1 and 7 lit
  const Picture picture = render();
  ASSERT_EQ(picture.height(), 400);
  EXPECT_EQ(picture.at(16, 16), black);
  EXPECT_EQ(picture.at(17, 16), light_grey);
  EXPECT_EQ(picture.at(23, 16), light_grey);
  EXPECT_EQ(picture.at(16, 17), light_grey);  // second row: the complement
}

TEST_F(ScreenPictureTest, TextCursorIsAnUnderlineOrTheLowerHalfOfItsCell) {
  struct Case {
    console::TextCursor shape;
    int column, first_lit_line;
  };
  const Case cases[] = {
      {console::TextCursor::underline, 10, 14},
      {console::TextCursor::lower_half, 10, 8},
      {console::TextCursor::underline, Screen::pending_wrap_column, 14},  // shown in the last column
  };
  for (const Case& c : cases) {
    screen.move_cursor(5, c.column);
    screen.set_text_cursor(c.shape);
    const Picture plain = render();
    Picture picture = plain;
    platform::draw_text_cursor(screen, picture);
    // A cursor at the pending-wrap column is drawn in column 80, whose cell starts at x = 632.
    const int left = (std::min(c.column, 80) - 1) * 8;
    for (int line = 0; line < 16; ++line) {
      // Row 5 starts at y = (5 - 1) * 16 = 64.
      const int y = 64 + line;
      const bool lit = line >= c.first_lit_line;
      const bool as_cursor = std::all_of(picture.row(y) + left, picture.row(y) + left + 8,
                                         [](Argb pixel) { return pixel == light_grey; });
      // Lines above the cursor must stay exactly as in the plain render.
      const bool as_plain = std::equal(picture.row(y), picture.row(y) + Picture::width, plain.row(y));
      EXPECT_TRUE(lit ? as_cursor : as_plain)
          << "column " << c.column << " line " << line;
    }
  }
}

TEST_F(ScreenPictureTest, ChartModeShowsThePlaneInThePalettesColours) {
  screen.set_mode(console::ScreenMode::chart);
  screen.set_pixel(5, 10, 10);
  screen.set_pixel(639, 479, 3);
  screen.set_palette_entry(3, {63, 35, 0});
  const Picture picture = render();
  ASSERT_EQ(picture.height(), 480);
  EXPECT_EQ(picture.at(5, 10), 0xFF55FF55u);  // light green 21, 63, 21
  EXPECT_EQ(picture.at(639, 479), 0xFFFF8E00u);  // 35 of 63 is 141.7, rounded to 142
  EXPECT_EQ(picture.at(6, 10), black);
}

}  // namespace
