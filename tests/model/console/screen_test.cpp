/*
 * Tests console::Screen in its two modes. In text mode it is 25 rows of 80 cells, each a character
 * with attribute 7, where a character in column 80 leaves a pending wrap and line ends scroll only
 * rows 1 to 24. In chart mode it is 30 rows over a pixel plane of `chart_width` by `chart_height`,
 * with a 16-entry palette, clipped pixels and lines, and characters painted from glyphs into their
 * 8 by 16 pixel cell. `version()` must grow on every visible change and stay put otherwise.
 * DrawLineTest checks the exact pixel set of drawn lines, including clipping.
 */
#include "console/screen.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tests/fakes.h"

namespace {

using console::Cell;
using console::Rgb6;
using console::Screen;
using console::ScreenMode;

class ScreenTest : public ::testing::Test {
 protected:
  void print(std::string_view text) {
    // Each byte is cast to uint8_t so characters above 127 do not turn negative.
    for (const char c : text) screen.put_character(static_cast<std::uint8_t>(c));
  }

  std::string row_text(int row) const { return fakes::row_text(screen, row); }

  // Each row starts with a letter of its own, so moved rows can be told apart.
  void fill_rows() {
    for (int row = 1; row <= screen.rows(); ++row) {
      screen.move_cursor(row, 1);
      // Row 1 gets "A-row" and row 25 gets "Y-row", so after a scroll the letter tells which row
      // moved where.
      print(std::string(1, static_cast<char>('A' + row - 1)) + "-row");
    }
  }

  static std::string padded(std::string_view text) {
    std::string line(text);
    // Pads to `Screen::columns` so the result compares directly with `row_text`.
    line.resize(Screen::columns, ' ');
    return line;
  }

  std::pair<int, int> cursor() const { return {screen.raw_cursor_row(), screen.raw_cursor_column()}; }

  fakes::FakeGlyphs glyphs;
  Screen screen{glyphs};
};

TEST_F(ScreenTest, StartsAsBlankTextScreen) {
  EXPECT_EQ(screen.mode(), ScreenMode::text);
  EXPECT_EQ(screen.rows(), 25);
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      // A blank cell is a space with attribute 7.
      ASSERT_EQ(screen.cell(row, column), (Cell{' ', 7}));
    }
  }
  EXPECT_EQ(cursor(), std::make_pair(1, 1));
  EXPECT_EQ(screen.text_cursor(), console::TextCursor::hidden);
}

TEST_F(ScreenTest, CharacterInColumn80LeavesPendingWrapUntilTheNextCharacter) {
  screen.move_cursor(5, 1);
  print(std::string(79, 'a') + "z");
  // Raw column 81 means the cursor waits past column 80, and row 6 stays blank until another
  // character arrives.
  EXPECT_EQ(cursor(), std::make_pair(5, 81));
  EXPECT_EQ(screen.cell(5, 80).character, 'z');
  EXPECT_EQ(row_text(6), padded(""));

  print("x");
  // The next character first performs the wrap, then lands in column 1 of row 6.
  EXPECT_EQ(screen.cell(6, 1).character, 'x');
  EXPECT_EQ(cursor(), std::make_pair(6, 2));
}

TEST_F(ScreenTest, LineEndInMiddleRowMovesDownWithoutScrolling) {
  fill_rows();
  screen.move_cursor(3, 40);
  screen.line_end();
  // Only rows 24 and 25 scroll; a line end in row 3 just moves the cursor down, so row 1 still
  // holds "A-row".
  EXPECT_EQ(cursor(), std::make_pair(4, 1));
  EXPECT_EQ(row_text(1), padded("A-row"));
}

// A line end on the last region row and one on the bottom row both leave
// the cursor on row 24 and scroll rows 1..24; row 25 never moves.
TEST_F(ScreenTest, LineEndOnLastRegionRowOrBottomRowScrollsTheRegionOnly) {
  for (const int start_row : {24, 25}) {
    SCOPED_TRACE(start_row);
    fill_rows();
    screen.move_cursor(start_row, 7);
    screen.line_end();
    EXPECT_EQ(cursor(), std::make_pair(24, 1));
    // Row 1 now holds what row 2 held, row 23 holds row 24's "X-row", and the freed row 24 is
    // blank.
    EXPECT_EQ(row_text(1), padded("B-row"));
    EXPECT_EQ(row_text(23), padded("X-row"));
    EXPECT_EQ(row_text(24), padded(""));
    EXPECT_EQ(row_text(25), padded("Y-row"));
  }
}

TEST_F(ScreenTest, PendingWrapOnBottomRowWrapsIntoTheScrolledRegion) {
  fill_rows();
  screen.move_cursor(25, 80);
  print("pq");
  // The 'p' fills the last cell of the bottom row; the 'q' wraps, which scrolls the region once
  // and puts it at row 24, column 1.
  EXPECT_EQ(screen.cell(25, 80).character, 'p');
  EXPECT_EQ(screen.cell(24, 1).character, 'q');
  EXPECT_EQ(row_text(23), padded("X-row"));
  EXPECT_EQ(cursor(), std::make_pair(24, 2));
}

TEST_F(ScreenTest, ClearBlanksEveryRowAndHomesTheCursor) {
  fill_rows();
  // The cursor starts with a pending wrap, which the clear also drops.
  screen.move_cursor(25, 81);
  screen.clear();
  for (int row = 1; row <= 25; ++row) EXPECT_EQ(row_text(row), padded("")) << row;
  EXPECT_EQ(screen.cell(25, 1), (Cell{' ', 7}));
  EXPECT_EQ(cursor(), std::make_pair(1, 1));
}

TEST_F(ScreenTest, TextModeIgnoresTheColourAndHasNoPixels) {
  screen.set_colour(3);
  print("k");
  screen.set_pixel(0, 0, 9);
  screen.draw_line(0, 0, 10, 0, 9);
  // In text mode the attribute stays 7 whatever colour was set, and pixel drawing leaves the plane
  // at 0.
  EXPECT_EQ(screen.cell(1, 1), (Cell{'k', 7}));
  EXPECT_EQ(screen.pixel(0, 0), 0);
}

TEST_F(ScreenTest, EnteringChartModeResetsPlanePaletteColourAndGeometry) {
  screen.set_palette_entry(3, Rgb6{1, 2, 3});
  screen.move_cursor(10, 10);
  screen.set_mode(ScreenMode::chart);

  // Chart mode has 30 rows, draws in colour 15 and blanks cells with attribute 0.
  EXPECT_EQ(screen.rows(), 30);
  EXPECT_EQ(screen.current_colour(), 15);
  EXPECT_EQ(cursor(), std::make_pair(1, 1));
  EXPECT_EQ(screen.cell(30, 80), (Cell{' ', 0}));
  // The default palette in 6-bit components (0 to 63); entry 3 is back to its default despite the
  // change made before the switch.
  const std::array<Rgb6, 16> expected{{
      {0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},  {42, 0, 0},   {42, 0, 42},
      {42, 21, 0},  {42, 42, 42}, {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
      {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63},
  }};
  EXPECT_EQ(screen.palette(), expected);
  for (int y = 0; y < Screen::chart_height; ++y) {
    for (int x = 0; x < Screen::chart_width; ++x) ASSERT_EQ(screen.pixel(x, y), 0);
  }
}

TEST_F(ScreenTest, AskingForTheModeInForceChangesNothing) {
  screen.set_mode(ScreenMode::chart);
  screen.set_pixel(100, 100, 4);
  screen.set_colour(9);
  screen.move_cursor(12, 3);
  // An unchanged version shows that the repeated set_mode kept pixels, colour and cursor, and did
  // no other visible work.
  const auto version = screen.version();
  screen.set_mode(ScreenMode::chart);
  EXPECT_EQ(screen.pixel(100, 100), 4);
  EXPECT_EQ(screen.current_colour(), 9);
  EXPECT_EQ(cursor(), std::make_pair(12, 3));
  EXPECT_EQ(screen.version(), version);
}

TEST_F(ScreenTest, ReturningToTextModeGivesABlankGreyScreen) {
  screen.set_mode(ScreenMode::chart);
  screen.set_colour(10);
  print("chart");
  screen.set_pixel(5, 5, 10);
  screen.set_mode(ScreenMode::text);
  EXPECT_EQ(screen.rows(), 25);
  EXPECT_EQ(screen.cell(1, 1), (Cell{' ', 7}));
  // Leaving chart mode clears the pixel plane, and characters get attribute 7 again.
  EXPECT_EQ(screen.pixel(5, 5), 0);
  print("t");
  EXPECT_EQ(screen.cell(1, 1), (Cell{'t', 7}));
}

TEST_F(ScreenTest, ChartCharacterRepaintsItsWholeCell) {
  screen.set_mode(ScreenMode::chart);
  // Row 27 covers pixel rows 416 to 431, since (27 - 1) × 16 = 416, and column 1 covers x from 0
  // to 7.
  screen.draw_line(0, 420, 20, 420, 5);  // crosses the cell at row 27, column 1
  screen.draw_line(0, 416, 0, 431, 12);
  screen.set_colour(3);
  screen.move_cursor(27, 1);
  print("A");

  // The whole 8 by 16 cell is rewritten: lit glyph bits get colour 3 and every other pixel gets 0,
  // so the two lines vanish inside it.
  EXPECT_EQ(screen.cell(27, 1), (Cell{'A', 3}));
  const console::Glyph& glyph = glyphs.glyph('A');
  for (int dy = 0; dy < 16; ++dy) {
    for (int dx = 0; dx < 8; ++dx) {
      // Bit 7 of each glyph byte is the leftmost pixel of that row.
      const bool lit = (glyph[static_cast<std::size_t>(dy)] >> (7 - dx)) & 1;
      EXPECT_EQ(screen.pixel(dx, 416 + dy), lit ? 3 : 0) << dx << "," << dy;
    }
  }
  EXPECT_EQ(screen.pixel(8, 420), 5);  // the neighbouring cell keeps its line
}

TEST_F(ScreenTest, ChartScrollMovesPixelRowsUpAndLeavesTheBottomRow) {
  screen.set_mode(ScreenMode::chart);
  // Shades run from 1 to 15 and never 0, so a blanked pixel row stands out.
  const auto shade = [](int y) { return static_cast<std::uint8_t>(y % 15 + 1); };
  for (int y = 0; y < Screen::chart_height; ++y) screen.draw_line(0, y, 639, y, shade(y));
  fill_rows();
  screen.move_cursor(30, 5);
  screen.line_end();

  // On row 30 the region is rows 1 to 29, 29 × 16 = 464 pixel rows, and the cursor stays on row
  // 29.
  EXPECT_EQ(cursor(), std::make_pair(29, 1));
  // Pixel rows 0..447 hold what rows 16..463 held; 448..463 are blank;
  // 464..479 (the bottom row) are untouched. fill_rows painted the first
  // five cells of each row, so compare right of them.
  for (int y = 0; y < 448; ++y) ASSERT_EQ(screen.pixel(100, y), shade(y + 16)) << y;
  for (int y = 448; y < 464; ++y) ASSERT_EQ(screen.pixel(100, y), 0) << y;
  for (int y = 464; y < 480; ++y) ASSERT_EQ(screen.pixel(100, y), shade(y)) << y;
  EXPECT_EQ(row_text(1), padded("B-row"));
  EXPECT_EQ(row_text(29), padded(""));
  EXPECT_EQ(screen.cell(29, 1), (Cell{' ', 0}));
  // The bottom row keeps its character, which fill_rows made 'A' + 29.
  EXPECT_EQ(screen.cell(30, 1).character, static_cast<std::uint8_t>('A' + 29));
}

TEST_F(ScreenTest, ChartClearSetsEveryPixelToZero) {
  screen.set_mode(ScreenMode::chart);
  screen.set_pixel(639, 479, 7);
  print("x");
  screen.clear();
  EXPECT_EQ(screen.pixel(639, 479), 0);
  EXPECT_EQ(screen.pixel(1, 0), 0);
  EXPECT_EQ(screen.cell(1, 1), (Cell{' ', 0}));
}

TEST_F(ScreenTest, SetPixelClipsSilently) {
  screen.set_mode(ScreenMode::chart);
  screen.set_pixel(639, 479, 11);
  EXPECT_EQ(screen.pixel(639, 479), 11);
  const auto version = screen.version();
  // Coordinates one past either edge are dropped without any visible change, so the version does
  // not move.
  screen.set_pixel(640, 0, 11);
  screen.set_pixel(0, -1, 11);
  EXPECT_EQ(screen.version(), version);
}

TEST_F(ScreenTest, VersionGrowsWithEveryVisibleChange) {
  // Each entry makes one visible change; the test runs them in order on the same screen, so the
  // last ones act in chart mode.
  std::vector<std::function<void()>> changes{
      [&] { screen.put_character('a'); },
      [&] { screen.line_end(); },
      [&] { screen.clear(); },
      [&] { screen.set_text_cursor(console::TextCursor::underline); },
      [&] { screen.set_mode(ScreenMode::chart); },
      [&] { screen.set_pixel(1, 1, 2); },
      [&] { screen.draw_line(1, 1, 9, 9, 2); },
      [&] { screen.set_palette_entry(3, Rgb6{63, 35, 0}); },
  };
  for (std::size_t i = 0; i < changes.size(); ++i) {
    const auto before = screen.version();
    changes[i]();
    EXPECT_GT(screen.version(), before) << "change " << i;
  }
}

using Pixels = std::set<std::pair<int, int>>;

struct LineCase {
  const char* name;
  int x1, y1, x2, y2;
  Pixels expected;
};

// Lets gtest print a failing case by its name.
void PrintTo(const LineCase& line, std::ostream* os) { *os << line.name; }

// Pixels (x, y) for y from y_from to y_to inclusive.
Pixels run(int x, int y_from, int y_to) {
  Pixels p;
  for (int y = y_from; y <= y_to; ++y) p.insert({x, y});
  return p;
}

// Pixels (x, y) for x from x_from to x_to inclusive.
Pixels row_run(int y, int x_from, int x_to) {
  Pixels p;
  for (int x = x_from; x <= x_to; ++x) p.insert({x, y});
  return p;
}

// Pixels (i, i) for i from `from` to `to` inclusive.
Pixels diagonal(int from, int to) {
  Pixels p;
  for (int i = from; i <= to; ++i) p.insert({i, i});
  return p;
}

// Union of both sets; `a` is taken by value so it can be filled and returned.
Pixels joined(Pixels a, const Pixels& b) {
  a.insert(b.begin(), b.end());
  return a;
}

class DrawLineTest : public ::testing::TestWithParam<LineCase> {};

// A fresh screen per case. The line is drawn in colour 6, every nonzero pixel is collected, and
// the set must match exactly, with no missing or extra pixel.
TEST_P(DrawLineTest, SetsExactlyTheRulesPixels) {
  fakes::FakeGlyphs glyphs;
  Screen screen{glyphs};
  screen.set_mode(ScreenMode::chart);
  const LineCase& c = GetParam();
  screen.draw_line(c.x1, c.y1, c.x2, c.y2, 6);
  Pixels lit;
  for (int y = 0; y < Screen::chart_height; ++y) {
    for (int x = 0; x < Screen::chart_width; ++x) {
      if (screen.pixel(x, y) != 0) {
        EXPECT_EQ(screen.pixel(x, y), 6);
        lit.insert({x, y});
      }
    }
  }
  EXPECT_EQ(lit, c.expected);
}

// The cases check that drawing in either direction gives the same pixels, and they clip to x from
// 0 to 639 and y from 0 to 479. The last lambda turns each case's name into its test name.
INSTANTIATE_TEST_SUITE_P(
    Cases, DrawLineTest,
    ::testing::Values(
        LineCase{"ShallowStepsAfterAQuarterPixel", 0, 0, 4, 1, {{0, 0}, {1, 1}, {2, 1}, {3, 1}, {4, 1}}},
        LineCase{"EndsExchangedWhenDrawnLeftwards", 4, 1, 0, 0, {{0, 0}, {1, 1}, {2, 1}, {3, 1}, {4, 1}}},
        LineCase{"SteepTraceSegment", 49, 100, 50, 108, joined(run(49, 100, 101), run(50, 102, 108))},
        LineCase{"SteepUpwards", 50, 108, 49, 100, joined(run(49, 100, 101), run(50, 102, 108))},
        LineCase{"ShallowUpwards", 0, 1, 4, 0, {{0, 1}, {1, 0}, {2, 0}, {3, 0}, {4, 0}}},
        LineCase{"SinglePoint", 5, 10, 5, 10, {{5, 10}}},
        LineCase{"Vertical", 7, 20, 7, 15, run(7, 15, 20)},
        LineCase{"ClippedAtTheRightEdge", 1, 400, 640, 400, row_run(400, 1, 639)},
        LineCase{"VerticalBeyondTheRightEdge", 640, 0, 640, 479, {}},
        LineCase{"PassesOutsideTheCorner", -10, 5, 5, -10, {}},
        LineCase{"ClippedAtBothEnds", -100, -100, 800, 800, diagonal(0, 479)},
        LineCase{"ExtremeCoordinates", -32768, -32768, 32767, 32767, diagonal(0, 479)},
        // The clipped end lands at y = 1 + (-1)(2)/(4) = 0.5, rounded upwards.
        LineCase{"ClipRoundsHalvesUpwardsAtTheLeft", -2, 0, 2, 1, row_run(1, 0, 2)},
        LineCase{"ClipRoundsHalvesUpwardsAtTheRight", 637, 0, 641, 1, {{637, 0}, {638, 1}, {639, 1}}}),
    [](const ::testing::TestParamInfo<LineCase>& line) { return std::string(line.param.name); });

}  // namespace
