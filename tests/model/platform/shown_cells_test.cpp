/*
 * Tests ShownCells, which keeps the last frame of cells it was given. update() returns CellRun
 * values of row, first column and last column for each stretch that differs, or every row after
 * forget() or when the row count changes. screen_cells flattens a Screen into such a frame row by
 * row.
 */
#include "platform/terminal/shown_cells.h"

#include <gtest/gtest.h>

#include <vector>

#include "console/screen.h"
#include "tests/fakes.h"

namespace {

using console::Cell;
using platform::CellRun;
using platform::ShownCells;

// Frames are 80 cells per row; at() takes 1-based rows and columns.
std::vector<Cell> blank_rows(int rows) { return std::vector<Cell>(std::size_t(rows * 80)); }
Cell& at(std::vector<Cell>& cells, int row, int column) { return cells[std::size_t((row - 1) * 80 + column - 1)]; }

TEST(ShownCells, FirstFrameAndForgottenFramesRedrawEveryRow) {
  ShownCells shown;
  auto cells = blank_rows(25);
  const auto first = shown.update(cells);
  ASSERT_EQ(first.size(), 25u);
  EXPECT_EQ(first.front(), (CellRun{1, 1, 80}));
  EXPECT_EQ(first.back(), (CellRun{25, 1, 80}));
  EXPECT_TRUE(shown.update(cells).empty());
  shown.forget();
  EXPECT_EQ(shown.update(cells).size(), 25u);
}

TEST(ShownCells, OnlyChangedStretchesAreRedrawn) {
  ShownCells shown;
  auto cells = blank_rows(25);
  shown.update(cells);
  at(cells, 3, 10).character = 'A';
  at(cells, 3, 11).character = 'B';
  at(cells, 3, 13).character = 'C';
  at(cells, 25, 80).character = 'Z';
  at(cells, 7, 1).colour = 15;  // a colour change counts as a change
  at(cells, 7, 80).character = 'X';
  at(cells, 8, 1).character = 'Y';  // adjacent in memory, but another row
  // Columns 10 and 11 merge into one run; 13 stands apart because 12 did not change.
  const std::vector<CellRun> expected = {{3, 10, 11}, {3, 13, 13}, {7, 1, 1}, {7, 80, 80}, {8, 1, 1}, {25, 80, 80}};
  EXPECT_EQ(shown.update(cells), expected);
  EXPECT_TRUE(shown.update(cells).empty());
}

TEST(ShownCells, AnotherRowCountRedrawsEverything) {
  ShownCells shown;
  shown.update(blank_rows(25));
  EXPECT_EQ(shown.update(blank_rows(30)).size(), 30u);
}

TEST(ShownCells, ScreenCellsReadTheModelRowByRow) {
  fakes::FakeGlyphs glyphs;
  console::Screen screen(glyphs);
  screen.move_cursor(25, 80);
  screen.put_character('Q');
  screen.move_cursor(2, 1);
  screen.put_character('R');
  const auto cells = platform::screen_cells(screen);
  ASSERT_EQ(cells.size(), 25u * 80u);
  // Index 80 is the first cell of row 2.
  EXPECT_EQ(cells[80].character, 'R');
  EXPECT_EQ(cells.back().character, 'Q');
}

}  // namespace
