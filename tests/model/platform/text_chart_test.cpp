#include "platform/terminal/text_chart.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/screen.h"
#include "tests/fakes.h"

namespace {

using platform::ChangedChartCell;
using platform::ChartTextCell;
using platform::TextChartLayout;
using Changes = std::vector<ChangedChartCell>;

// A chart screen shown once as text, so that what follows is a change; by
// default in a terminal of 80x30, whose plot cells are the screen's.
struct ShownChart {
  explicit ShownChart(platform::ChartGlyphs drawn_in = platform::ChartGlyphs::braille,
                      TextChartLayout layout = TextChartLayout::filling(80, 30))
      : chart(drawn_in) {
    screen.set_mode(console::ScreenMode::chart);
    chart.lay_out(layout);
    chart.update(screen, screen.damage());
  }
  Changes update() { return chart.update(screen, screen.damage()); }
  void print(int row, int column, char character, std::uint8_t colour) {
    screen.move_cursor(row, column);
    screen.set_colour(colour);
    screen.put_character(std::uint8_t(character));
  }
  void print(int row, int column, const std::string& text, std::uint8_t colour) {
    for (std::size_t i = 0; i < text.size(); ++i) print(row, column + int(i), text[i], colour);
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

TEST(TextChartLayout, ThePlotFillsTheTerminalAboveTheFourTextRows) {
  struct Case {
    int columns, rows;
    TextChartLayout expected;
  };
  const std::vector<Case> cases = {
      {80, 24, {80, 20}},
      {80, 30, {80, 26}},
      {120, 40, {120, 36}},
      {81, 25, {81, 21}},
      {1000, 500, {320, 104}},  // a dot never smaller than a pixel
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TextChartLayout::filling(c.columns, c.rows), c.expected) << c.columns << 'x' << c.rows;
    EXPECT_EQ(c.expected.text_row(27), c.expected.plot_rows + 1);
    EXPECT_EQ(c.expected.text_row(30), c.expected.rows());
  }
}

// Every pixel of the plot belongs to exactly one dot: the cell that
// column_of_pixel and row_of_pixel name has it between its edges.
TEST(TextChartLayout, EachPlotPixelFallsInTheDotsOfTheCellThatHoldsIt) {
  for (const TextChartLayout& layout : {TextChartLayout{80, 20}, TextChartLayout{81, 21}, TextChartLayout{120, 36},
                                        TextChartLayout{320, 104}}) {
    for (int x = 0; x < console::Screen::chart_width; ++x) {
      const platform::BrailleDots dots = layout.braille_dots(1, layout.column_of_pixel(x));
      ASSERT_TRUE(dots.x[0] <= x && x < dots.x[2]) << layout.plot_columns << " columns, x " << x;
      ASSERT_LT(dots.x[0], dots.x[1]);
    }
    for (int y = 0; y < platform::plot_pixel_rows; ++y) {
      const platform::BrailleDots dots = layout.braille_dots(layout.row_of_pixel(y), 1);
      ASSERT_TRUE(dots.y[0] <= y && y < dots.y[4]) << layout.plot_rows << " rows, y " << y;
    }
    EXPECT_EQ(layout.braille_dots(layout.plot_rows, layout.plot_columns).x[2], console::Screen::chart_width);
    EXPECT_EQ(layout.braille_dots(layout.plot_rows, layout.plot_columns).y[4], platform::plot_pixel_rows);
  }
}

// In the least terminal the plot has 20 rows of dots 4x5.2 pixels and the
// text rows follow it; in a larger one the cells are finer.
TEST(TextChart, FillsTheLeastTerminalAndALargerOne) {
  ShownChart least(platform::ChartGlyphs::braille, TextChartLayout::filling(80, 24));
  least.screen.set_pixel(639, 415, 10);  // the plot's bottom right corner
  least.screen.set_pixel(0, 100, 10);    // a trace at pixel row 100
  least.print(27, 1, '0', 10);
  least.print(30, 80, 'E', 7);
  // Pixel row 100 is in the fourth dot row of plot row 5 (pixel rows 83
  // to 103).
  EXPECT_EQ(least.update(), (Changes{{5, 1, {U'\u2840', 10}}, {20, 80, {U'\u2880', 10}}, {21, 1, {U'0', 10}},
                                     {24, 80, {U'E', 7}}}));

  ShownChart large(platform::ChartGlyphs::braille, TextChartLayout::filling(120, 40));
  large.screen.set_pixel(0, 100, 10);
  large.print(27, 1, '0', 10);
  // Plot row 9 holds pixel rows 92 to 103, in dots of about 2.9 pixels.
  EXPECT_EQ(large.update(), (Changes{{9, 1, {U'\u2804', 10}}, {37, 1, {U'0', 10}}}));
}

// Text above the chart's text rows (a mark's number beside its line) is
// drawn as its characters, not as dots of its pixels: in the least terminal
// each in its own cell, the line beside it in dots, and a trace drawn over
// it later hides nothing.
TEST(TextChart, TextInThePlotIsDrawnAsItsCharacters) {
  ShownChart least(platform::ChartGlyphs::braille, TextChartLayout::filling(80, 24));
  least.screen.draw_line(31, 0, 31, 399, 14);  // a mark's line in column 4
  least.print(1, 5, "12", 14);
  least.print(2, 5, "BACK", 12);
  least.screen.draw_line(32, 8, 47, 8, 10);  // a trace across the number
  const Changes drawn = least.update();
  const auto at = [&](int row, int column) {
    for (const ChangedChartCell& change : drawn) {
      if (change.row == row && change.column == column) return change.cell;
    }
    return ChartTextCell{U'?', 0};
  };
  EXPECT_EQ(at(1, 4), (ChartTextCell{U'\u28B8', 14}));
  EXPECT_EQ(at(1, 5), (ChartTextCell{U'1', 14}));
  EXPECT_EQ(at(1, 6), (ChartTextCell{U'2', 14}));
  EXPECT_EQ(at(2, 5), (ChartTextCell{U'B', 12}));
  EXPECT_EQ(at(2, 8), (ChartTextCell{U'K', 12}));
}

// In a larger terminal the cells are narrower than the characters: the text
// takes one cell each from where it begins, the rest of its place blank; a
// character put before it moves the whole of it.
TEST(TextChart, TextInAFinerPlotStaysTogether) {
  ShownChart large(platform::ChartGlyphs::braille, TextChartLayout::filling(160, 50));
  large.print(1, 5, "12", 14);  // pixels 32 to 47: plot columns 9 to 12
  EXPECT_EQ(large.update(), (Changes{{1, 9, {U'1', 14}}, {1, 10, {U'2', 14}}}));
  large.print(1, 4, '3', 14);
  EXPECT_EQ(large.update(), (Changes{{1, 7, {U'3', 14}}, {1, 8, {U'1', 14}}, {1, 9, {U'2', 14}}, {1, 10, {}}}));
  large.print(1, 4, "   ", 0);
  EXPECT_EQ(large.update(), (Changes{{1, 7, {}}, {1, 8, {}}, {1, 9, {}}}));
}

}  // namespace
