/*
 * Tests take_changes, which turns a Screen's damage into either a whole-picture flag or a list of
 * pixel rectangles cut into bands of rows. The fixture's show() repaints only those areas into a
 * kept Picture, and the main test checks after each drawing step that this picture matches one
 * rendered whole. Further tests pin down the band geometry, and show that taking clears the damage
 * and that a cursor change alone yields no area.
 */
#include "platform/picture/screen_changes.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/picture/screen_picture.h"
#include "tests/fakes.h"

namespace {

using console::Screen;
using console::ScreenMode;
using platform::Picture;
using platform::PixelRect;
using platform::ScreenChanges;

// Pictures match only when they have equal height and every row agrees across Picture::width
// pixels.
bool same_pictures(const Picture& a, const Picture& b) {
  if (a.height() != b.height()) return false;
  for (int y = 0; y < a.height(); ++y) {
    if (!std::equal(a.row(y), a.row(y) + Picture::width, b.row(y))) return false;
  }
  return true;
}

class ScreenChangesTest : public ::testing::Test {
 protected:
  // Taking hands over the screen's damage; the default band is one text cell high.
  ScreenChanges take(int band_height = Screen::cell_height) {
    return platform::take_changes(screen.damage(), screen.mode(), band_height);
  }
  // Brings `kept` up to date by painting only the changed areas.
  ScreenChanges show() {
    ScreenChanges changes = take();
    // A whole change covers mode switches, palette changes and clears; otherwise each area is
    // repainted on its own.
    if (changes.whole) {
      platform::render_screen(screen, glyphs, kept);
    } else {
      for (const PixelRect& area : changes.areas) platform::render_area(screen, glyphs, kept, area);
    }
    return changes;
  }
  Picture fresh() {
    Picture picture;
    platform::render_screen(screen, glyphs, picture);
    return picture;
  }

  fakes::FakeGlyphs glyphs;
  Screen screen{glyphs};
  Picture kept;
};

// Whatever the program draws, a picture kept up to date through the
// changed areas alone stays the same as one painted whole.
TEST_F(ScreenChangesTest, PaintingTheChangedAreasKeepsThePictureWhole) {
  struct Step {
    std::string what;
    std::function<void(Screen&)> draw;
    bool whole;
  };
  // Each step draws, and whole says whether the change must come as a full repaint rather than as
  // areas.
  const std::vector<Step> steps = {
      {"first text screen", [](Screen&) {}, true},
      {"a character", [](Screen& s) { s.move_cursor(3, 10), s.put_character('A'); }, false},
      {"a scrolled region", [](Screen& s) { s.move_cursor(24, 1), s.line_end(); }, false},
      {"a character at the pending-wrap column",
       [](Screen& s) { s.move_cursor(25, Screen::pending_wrap_column), s.put_character('W'); }, false},
      {"into chart mode", [](Screen& s) { s.set_mode(ScreenMode::chart); }, true},
      {"a sweep column and a reading",
       [](Screen& s) {
         s.draw_line(300, 0, 300, 399, 2);
         s.move_cursor(29, 10);
         s.put_character('7');
       },
       false},
      {"a slanted line partly off the plane", [](Screen& s) { s.draw_line(-50, 500, 620, 3, 9); }, false},
      {"a point at the corner", [](Screen& s) { s.set_pixel(639, 479, 14); }, false},
      {"a scroll with text in the chart", [](Screen& s) { s.move_cursor(30, 1), s.line_end(); }, false},
      {"a palette change", [](Screen& s) { s.set_palette_entry(2, {63, 0, 0}); }, true},
      {"a clear", [](Screen& s) { s.clear(); }, true},
      {"back to text", [](Screen& s) { s.set_mode(ScreenMode::text); }, true},
  };
  for (const Step& step : steps) {
    step.draw(screen);
    // The first step draws nothing, yet it is whole because nothing has been shown yet.
    EXPECT_EQ(show().whole, step.whole) << step.what;
    EXPECT_TRUE(same_pictures(kept, fresh())) << step.what;
  }
}

TEST_F(ScreenChangesTest, ChangesComeInBandsOverTheChangedColumns) {
  take();
  screen.move_cursor(2, 5);
  screen.put_character('A');
  screen.put_character('B');
  // Columns 5 and 6 of row 2 with 8-pixel cells and 16-pixel rows: x = (5 - 1) * 8 = 32, width 16,
  // y = 16, height 16.
  EXPECT_EQ(take().areas, (std::vector<PixelRect>{{32, 16, 16, 16}}));  // two cells of text row 2
  screen.set_mode(ScreenMode::chart);
  take();
  screen.set_pixel(600, 20, 15);
  screen.set_pixel(5, 18, 15);
  screen.set_pixel(7, 479, 15);
  // Rows 18 and 20 share the 16-row band starting at 16, which spans x 5 to 600 (width 596); row
  // 479 falls in the last band, 464 to 479.
  EXPECT_EQ(take().areas, (std::vector<PixelRect>{{5, 16, 596, 16}, {7, 464, 1, 16}}));
  // Bands of six rows, as the terminal sends its pictures.
  screen.draw_line(100, 10, 100, 13, 3);
  screen.set_pixel(7, 479, 4);
  // The line over rows 10 to 13 crosses two 6-row bands (6 to 11 and 12 to 17); row 479 lies in
  // the band starting at 474.
  EXPECT_EQ(take(6).areas, (std::vector<PixelRect>{{100, 6, 1, 6}, {100, 12, 1, 6}, {7, 474, 1, 6}}));
}

TEST_F(ScreenChangesTest, NothingIsTakenTwiceAndTheCursorIsNoChange) {
  // The first take is whole; the second finds nothing left.
  EXPECT_TRUE(take().whole);  // nothing shown yet
  EXPECT_TRUE(take().areas.empty());
  screen.move_cursor(5, 5);
  screen.set_text_cursor(console::TextCursor::underline);
  const ScreenChanges after_cursor = take();
  EXPECT_FALSE(after_cursor.whole);
  EXPECT_TRUE(after_cursor.areas.empty());
  screen.damage().add_whole();  // a display that starts afresh asks for it
  // A requested whole repaint comes as one area covering the full 640x400 text picture.
  EXPECT_EQ(take().areas, (std::vector<PixelRect>{{0, 0, 640, 400}}));
}

}  // namespace
