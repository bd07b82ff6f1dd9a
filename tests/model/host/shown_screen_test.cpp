/*
 * Tests host::ShownScreen, which remembers what was last shown and, on update, reports either a
 * whole repaint or a list of changed areas. The fixture's show() paints only what is reported into
 * `kept`. The tests then compare `kept` with a fresh full render of the same Screen, or check the
 * reported areas in pixels.
 */
#include "host/picture/shown_screen.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "host/picture/screen_picture.h"
#include "tests/fakes.h"

namespace {

using console::Screen;
using console::ScreenMode;
using host::Picture;
using host::PixelRect;
using host::ScreenChanges;

bool same_pictures(const Picture& a, const Picture& b) {
  if (a.height() != b.height()) return false;
  for (int y = 0; y < a.height(); ++y) {
    // Rows are compared as Picture::width pixels each, from row(y) onwards.
    if (!std::equal(a.row(y), a.row(y) + Picture::width, b.row(y))) return false;
  }
  return true;
}

class ShownScreenTest : public ::testing::Test {
 protected:
  // Brings `kept` up to date by painting only the changed areas.
  ScreenChanges show() {
    // On a whole change the full screen is rendered into `kept`; otherwise only each reported area
    // is.
    ScreenChanges changes = shown.update(screen);
    if (changes.whole) {
      host::render_screen(screen, glyphs, kept);
    } else {
      for (const PixelRect& area : changes.areas) host::render_area(screen, glyphs, kept, area);
    }
    return changes;
  }
  Picture fresh() {
    Picture picture;
    host::render_screen(screen, glyphs, picture);
    return picture;
  }

  fakes::FakeGlyphs glyphs;
  Screen screen{glyphs};
  // Chart changes are grouped into bands one text cell high.
  host::ShownScreen shown{Screen::cell_height};
  Picture kept;
};

// Whatever the program draws, a picture kept up to date through the
// changed areas alone stays the same as one painted whole.
TEST_F(ShownScreenTest, PaintingTheChangedAreasKeepsThePictureWhole) {
  struct Step {
    std::string what;
    std::function<void(Screen&)> draw;
    bool whole;
  };
  const std::vector<Step> steps = {
      {"first text screen", [](Screen&) {}, true},
      {"a character", [](Screen& s) { s.move_cursor(3, 10), s.put_character('A'); }, false},
      {"a scrolled region", [](Screen& s) { s.move_cursor(24, 1), s.line_end(); }, false},
      {"into chart mode", [](Screen& s) { s.set_mode(ScreenMode::chart); }, true},
      {"a sweep column and a reading",
       [](Screen& s) {
         s.draw_line(300, 0, 300, 399, 2);
         s.move_cursor(29, 10);
         s.put_character('7');
       },
       false},
      {"a point at the corner", [](Screen& s) { s.set_pixel(639, 479, 14); }, false},
      {"a palette change", [](Screen& s) { s.set_palette_entry(2, {63, 0, 0}); }, true},
      {"back to text", [](Screen& s) { s.set_mode(ScreenMode::text); }, true},
  };
  for (const Step& step : steps) {
    step.draw(screen);
    // A whole repaint is expected on the first show, on each mode switch and on a palette change;
    // every other step gives areas.
    EXPECT_EQ(show().whole, step.whole) << step.what;
    // A fresh full render must match `kept` after every step, whichever way it was painted.
    EXPECT_TRUE(same_pictures(kept, fresh())) << step.what;
  }
}

TEST_F(ShownScreenTest, ChangesAreFoundInTheModelsOwnUnits) {
  show();
  screen.move_cursor(2, 5);
  screen.put_character('A');
  screen.put_character('B');
  // Columns 5 and 6 of row 2 start at x = (5 - 1) × 8 = 32 and y = 16, and cover 16 by 16 pixels.
  EXPECT_EQ(show().areas, (std::vector<PixelRect>{{32, 16, 16, 16}}));  // two cells of text row 2
  screen.set_mode(ScreenMode::chart);
  show();
  screen.set_pixel(600, 20, 15);
  screen.set_pixel(5, 18, 15);
  // Both pixels fall into the band of rows 16 to 31, which gives one rectangle from x 5 to 600
  // (width 596).
  EXPECT_EQ(show().areas, (std::vector<PixelRect>{{5, 16, 596, 16}}));  // one band of the given height
}

TEST_F(ShownScreenTest, AnUnchangedOrForgottenScreen) {
  show();
  EXPECT_TRUE(show().areas.empty());
  screen.move_cursor(5, 5);  // the cursor alone is no change of the picture
  EXPECT_TRUE(show().areas.empty());
  // After forget() the next update is a whole repaint, whose area is the full 640 by 400 text
  // screen (25 rows × 16).
  shown.forget();
  const ScreenChanges again = show();
  EXPECT_TRUE(again.whole);
  EXPECT_EQ(again.areas, (std::vector<PixelRect>{{0, 0, 640, 400}}));
}

}  // namespace
