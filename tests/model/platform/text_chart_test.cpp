#include "platform/terminal/text_chart.h"

#include <gtest/gtest.h>

#include <vector>

#include "console/screen.h"
#include "tests/fakes.h"

namespace {

using platform::ChangedChartCell;
using platform::ChartTextCell;
using Changes = std::vector<ChangedChartCell>;

// A chart screen shown once as text, so that what follows is a change.
struct ShownChart {
  explicit ShownChart(platform::ChartGlyphs drawn_in = platform::ChartGlyphs::braille) : chart(drawn_in) {
    screen.set_mode(console::ScreenMode::chart);
    chart.update(screen, screen.damage());
  }
  Changes update() { return chart.update(screen, screen.damage()); }
  void print(int row, int column, char character, std::uint8_t colour) {
    screen.move_cursor(row, column);
    screen.set_colour(colour);
    screen.put_character(std::uint8_t(character));
  }

  fakes::FakeGlyphs glyphs;
  console::Screen screen{glyphs};
  platform::TextChart chart;
};

TEST(TextChart, FirstFrameAndForgottenFramesDrawEveryCell) {
  ShownChart shown;
  shown.chart.forget();
  const Changes all = shown.update();
  ASSERT_EQ(all.size(), 30u * 80u);
  EXPECT_EQ(all.front(), (ChangedChartCell{1, 1, {U' ', 0}}));
  EXPECT_EQ(all.back(), (ChangedChartCell{30, 80, {U' ', 0}}));
  EXPECT_TRUE(shown.update().empty());
}

TEST(TextChart, PlotRowsAreBrailleAndTextRowsTheirCharacters) {
  ShownChart shown;
  shown.screen.set_pixel(96, 32, 15);            // a grid dot: row 3, column 13
  shown.screen.draw_line(600, 400, 607, 400, 2);  // the time axis, in row 26
  shown.print(27, 5, 'A', 10);                    // a reading
  shown.print(30, 80, '\x1b', 7);                 // a PC symbol, bottom right
  const Changes expected = {
      {3, 13, {U'\u2801', 15}},
      {26, 76, {U'\u2809', 2}},
      {27, 5, {U'A', 10}},
      {30, 80, {U'\u2190', 7}},
  };
  EXPECT_EQ(shown.update(), expected);
  EXPECT_TRUE(shown.update().empty());
}

TEST(TextChart, PlotRowsAreHalfBlocksWhereBrailleIsMissing) {
  ShownChart shown(platform::ChartGlyphs::half_blocks);
  shown.screen.set_pixel(96, 32, 15);              // a grid dot, top of row 3
  shown.screen.draw_line(320, 100, 320, 111, 10);  // a trace across both halves of row 7
  shown.screen.draw_line(600, 408, 607, 408, 2);   // bottom half of row 26
  shown.print(27, 5, 'A', 10);
  const Changes expected = {
      {3, 13, {U'\u2580', 15}},
      {7, 41, {U'\u2588', 10}},
      {26, 76, {U'\u2584', 2}},
      {27, 5, {U'A', 10}},
  };
  EXPECT_EQ(shown.update(), expected);
  shown.screen.draw_line(320, 100, 320, 103, 0);  // the trace leaves the upper half
  EXPECT_EQ(shown.update(), (Changes{{7, 41, {U'\u2584', 10}}}));
}

// Only the cells that the damage names are looked at, and of those only
// the ones that then look otherwise are drawn.
TEST(TextChart, OnlyDamagedCellsThatChangedAreDrawn) {
  ShownChart shown;
  shown.screen.set_pixel(0, 0, 15);
  shown.screen.set_pixel(639, 399, 10);
  EXPECT_EQ(shown.update(), (Changes{{1, 1, {U'\u2801', 15}}, {25, 80, {U'\u2880', 10}}}));
  shown.screen.set_pixel(1, 1, 15);   // the same dot lit again
  shown.screen.set_pixel(2, 2, 10);   // the same dot, now in a trace's colour
  shown.screen.set_pixel(0, 0, 0);
  EXPECT_EQ(shown.update(), (Changes{{1, 1, {U'\u2801', 10}}}));
  shown.screen.set_pixel(2, 2, 0);
  shown.screen.set_pixel(1, 1, 0);
  shown.print(28, 1, ' ', 7);  // a blank looks the same in any colour
  shown.print(28, 2, 'x', 3);
  EXPECT_EQ(shown.update(), (Changes{{1, 1, {U' ', 0}}, {28, 2, {U'x', 3}}}));
}

TEST(TextChart, ClearedScreenDrawsOnlyWhatLooksOtherwise) {
  ShownChart shown;
  shown.screen.draw_line(0, 0, 0, 399, 2);
  shown.print(29, 1, 'S', 7);
  EXPECT_EQ(shown.update().size(), 26u);
  shown.screen.clear();
  const Changes cleared = shown.update();
  ASSERT_EQ(cleared.size(), 26u);
  EXPECT_EQ(cleared.front(), (ChangedChartCell{1, 1, {U' ', 0}}));
  EXPECT_EQ(cleared.back(), (ChangedChartCell{29, 1, {U' ', 0}}));
}

}  // namespace
