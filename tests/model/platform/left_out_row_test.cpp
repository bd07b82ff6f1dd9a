#include "platform/terminal/left_out_row.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "console/screen.h"
#include "tests/fakes.h"

namespace {

// A text screen with text on the rows given, the cursor parked at a row.
struct TextScreen {
  void write(int row, const std::string& text) {
    screen.move_cursor(row, 1);
    for (char c : text) screen.put_character(std::uint8_t(c));
  }
  void fill_every_row() {
    for (int row = 1; row <= 25; ++row) write(row, "x");
  }
  std::optional<int> left_out(int terminal_rows) { return rows.choose(screen, terminal_rows); }

  fakes::FakeGlyphs glyphs;
  console::Screen screen{glyphs};
  platform::LeftOutRow rows;
};

TEST(LeftOutRow, NoneWhereTheTerminalHasEveryRow) {
  TextScreen text;
  EXPECT_EQ(text.left_out(25), std::nullopt);
  EXPECT_EQ(text.left_out(40), std::nullopt);
}

TEST(LeftOutRow, TheLowestBlankRowTheCursorIsNotOn) {
  TextScreen text;
  text.write(1, "header");
  text.screen.move_cursor(3, 1);
  EXPECT_EQ(text.left_out(24), 25);
  TextScreen status_line;
  status_line.write(25, "Press space");
  status_line.write(24, "more");
  status_line.screen.move_cursor(23, 5);  // an entry's cursor on a blank row
  EXPECT_EQ(status_line.left_out(24), 22);
}

// The row stays put while it stays blank, so that the rows below it do not
// jump with every change above; text on it moves the choice elsewhere.
TEST(LeftOutRow, StaysTheSameRowWhileItStaysBlank) {
  TextScreen text;
  text.write(25, "status");
  text.screen.move_cursor(1, 1);
  ASSERT_EQ(text.left_out(24), 24);
  text.write(12, "new text");
  text.screen.move_cursor(1, 1);
  EXPECT_EQ(text.left_out(24), 24);
  text.write(24, "now here");
  text.screen.move_cursor(1, 1);
  EXPECT_EQ(text.left_out(24), 23);
  text.screen.move_cursor(23, 1);
  EXPECT_EQ(text.left_out(24), 22);
}

// A screen without a blank row scrolls with the cursor.
TEST(LeftOutRow, AScreenWithoutABlankRowKeepsTheCursorsRow) {
  TextScreen text;
  text.fill_every_row();
  text.screen.move_cursor(25, 2);
  EXPECT_EQ(text.left_out(24), 1);
  text.screen.move_cursor(1, 2);
  EXPECT_EQ(text.left_out(24), 25);
}

}  // namespace
