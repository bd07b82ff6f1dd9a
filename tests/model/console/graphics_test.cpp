/*
 * Exercises screen modes and drawing on a fixture that is itself a TestConsole with the recorder
 * identity, so host and console are used directly. The tests switch between the 25-row text mode
 * and the 30-row chart mode, and check the 16-entry palette and how a colour argument becomes an
 * index. They also check clipping to 640 by 480 pixels and how printed text and scrolling repaint
 * pixels.
 */
#include <gtest/gtest.h>

#include "console/console.h"
#include "tests/fakes.h"

namespace {

using console::Fault;
using console::Rgb6;
using console::ScreenMode;

class GraphicsTest : public ::testing::Test, protected fakes::TestConsole {
 protected:
  GraphicsTest() : TestConsole(fakes::recorder_identity()) {}
};

TEST_F(GraphicsTest, ChartModeFailsAndChangesNothingWithoutTheDisplay) {
  host.chart_available = false;
  console.print_text("menu");
  const auto version = console.screen().version();
  EXPECT_FALSE(console.set_screen_mode(ScreenMode::chart));
  EXPECT_EQ(console.screen().mode(), ScreenMode::text);
  // The refused switch leaves everything alone, down to the screen version.
  EXPECT_EQ(console.screen().version(), version);
  EXPECT_EQ(console.screen().cell(1, 1).character, 'm');
  EXPECT_TRUE(console.set_screen_mode(ScreenMode::text));
}

TEST_F(GraphicsTest, ModeSwitchesClearAndHomeTheCursor) {
  console.locate(10, 10);
  ASSERT_TRUE(console.set_screen_mode(ScreenMode::chart));
  EXPECT_EQ(console.screen().rows(), 30);
  EXPECT_EQ(console.cursor_row(), 1);
  // Chart mode starts with colour 15 and the cursor at home, so the earlier locate to row 10 is
  // gone.
  EXPECT_EQ(console.screen().current_colour(), 15);

  console.print_text("chart");
  console.locate(20, 5);
  ASSERT_TRUE(console.set_screen_mode(ScreenMode::text));
  EXPECT_EQ(console.screen().rows(), 25);
  EXPECT_EQ(console.screen().cell(1, 1).character, ' ');
  EXPECT_EQ(console.cursor_row(), 1);
  EXPECT_EQ(console.cursor_column(), 1);
}

TEST_F(GraphicsTest, AskingForTheChartModeAgainLeavesThePictureUntouched) {
  ASSERT_TRUE(console.set_screen_mode(ScreenMode::chart));
  console.set_palette(3, 9023);
  console.set_color(11);
  console.draw_line(0, 0, 639, 479, 2);
  console.locate(12, 40);
  host.chart_available = false;  // not asked again: the mode is in force
  // A mode already in force is not requested from the host again, so the call succeeds and nothing
  // is cleared.
  EXPECT_TRUE(console.set_screen_mode(ScreenMode::chart));
  EXPECT_EQ(console.screen().pixel(639, 479), 2);
  EXPECT_EQ(console.screen().palette()[3], (Rgb6{63, 35, 0}));
  EXPECT_EQ(console.screen().current_colour(), 11);
  EXPECT_EQ(console.cursor_row(), 12);
}

TEST_F(GraphicsTest, PaletteEntryChangesEverythingDrawnInItsIndex) {
  ASSERT_TRUE(console.set_screen_mode(ScreenMode::chart));
  console.set_pixel(10, 10, 3);
  console.set_color(3);
  console.print_text("Ch0");
  console.set_palette(3, 9023);  // hexadecimal 233F: red 63, green 35, blue 0
  EXPECT_EQ(console.screen().palette()[3], (Rgb6{63, 35, 0}));
  // The pixel and the cell keep index 3; only the colour that index shows changes.
  EXPECT_EQ(console.screen().pixel(10, 10), 3);
  EXPECT_EQ(console.screen().cell(1, 1).colour, 3);

  // -1 leaves the entry unchanged. Otherwise red is the low byte, green the next and blue the
  // third, as 65536*1+256*2+3 giving 3, 2, 1 shows.
  console.set_palette(3, -1);
  EXPECT_EQ(console.screen().palette()[3], (Rgb6{63, 35, 0}));
  console.set_palette(15, 0x3F3F3F);
  EXPECT_EQ(console.screen().palette()[15], (Rgb6{63, 63, 63}));
  console.set_palette(0, 65536 * 1 + 256 * 2 + 3);
  EXPECT_EQ(console.screen().palette()[0], (Rgb6{3, 2, 1}));
}

TEST_F(GraphicsTest, PaletteIndexOrComponentOutOfRangeIsFatal) {
  ASSERT_TRUE(console.set_screen_mode(ScreenMode::chart));
  // The index must be 0 to 15, each component at most 63, and -1 is the only negative value. Entry
  // 3 keeps its starting colour through every refusal.
  const std::pair<int, std::int32_t> bad[] = {
      {16, 0}, {-1, 0}, {16, -1}, {3, 64}, {3, 64 * 256}, {3, 64 * 65536}, {3, 0x1000000}, {3, -2},
  };
  for (const auto& [index, value] : bad) {
    try {
      console.set_palette(index, value);
      ADD_FAILURE() << "accepted " << index << ", " << value;
    } catch (const Fault& fault) {
      EXPECT_EQ(fault.message(), "Illegal function call");
    }
  }
  EXPECT_EQ(console.screen().palette()[3], (Rgb6{0, 42, 42}));
}

TEST_F(GraphicsTest, ColourArgumentsUseTheCurrentColourOrTheLowByteUpTo15) {
  ASSERT_TRUE(console.set_screen_mode(ScreenMode::chart));
  console.set_color(10);
  // -1 means the current colour. Any other value is cut to its low byte, capped at 15: 260 gives
  // 4, and -2 has low byte 254 and gives 15.
  const std::pair<int, int> cases[] = {{-1, 10}, {0, 0}, {3, 3}, {15, 15}, {16, 15}, {255, 15}, {260, 4}, {-2, 15}};
  int x = 0;
  for (const auto& [argument, expected] : cases) {
    console.set_pixel(x, 0, argument);
    console.draw_line(x, 1, x, 2, argument);
    EXPECT_EQ(console.screen().pixel(x, 0), expected) << argument;
    EXPECT_EQ(console.screen().pixel(x, 2), expected) << argument;
    ++x;
  }
}

TEST_F(GraphicsTest, PixelsAndLinesOffTheScreenAreIgnored) {
  ASSERT_TRUE(console.set_screen_mode(ScreenMode::chart));
  console.set_pixel(639, 479, 1);
  EXPECT_EQ(console.screen().pixel(639, 479), 1);
  const auto version = console.screen().version();
  console.set_pixel(640, 0, 1);
  console.set_pixel(-1, 5, 1);
  console.draw_line(640, 0, 640, 479, 1);
  EXPECT_EQ(console.screen().version(), version);
}

TEST_F(GraphicsTest, TextPrintedOverTheChartRepaintsItsCells) {
  ASSERT_TRUE(console.set_screen_mode(ScreenMode::chart));
  // Text rows are 16 pixels high, so row 27 covers pixel rows 416 to 431, and the first cell
  // covers columns 0 to 7. The Z cell is repainted in colour 7 or background 0, while column 8
  // keeps the line's colour 1.
  for (int y = 416; y < 432; ++y) console.draw_line(0, y, 15, y, 1);
  console.set_color(7);
  console.locate(27, 1);
  console.print_text("Z");
  for (int y = 416; y < 432; ++y) {
    for (int x = 0; x < 8; ++x) {
      const int pixel = console.screen().pixel(x, y);
      EXPECT_TRUE(pixel == 7 || pixel == 0) << x << "," << y;
    }
    EXPECT_EQ(console.screen().pixel(8, y), 1);
  }
}

TEST_F(GraphicsTest, LineEndOnRow30ScrollsThePixelsOfTheRegion) {
  ASSERT_TRUE(console.set_screen_mode(ScreenMode::chart));
  console.draw_line(0, 100, 639, 100, 2);
  console.draw_line(0, 470, 639, 470, 4);
  console.locate(30, 1);
  // The line end on row 30 leaves the cursor on row 29 and moves pixels up one text row, so y 100
  // shows at 84. The line at y 470, inside row 30, stays where it was.
  console.print_text("", console::Ending::line_end);
  EXPECT_EQ(console.cursor_row(), 29);
  EXPECT_EQ(console.screen().pixel(300, 84), 2);
  EXPECT_EQ(console.screen().pixel(300, 100), 0);
  EXPECT_EQ(console.screen().pixel(300, 470), 4);
}

}  // namespace
