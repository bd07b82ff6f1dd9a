/*
 * Tests the console's text output and clock against a fake host. The cases cover cursor rules,
 * including the pending wrap at raw column 81, and the fit rule that moves text which would not
 * fit onto the next line. They also cover print zones, integer and template formatting, locate
 * limits per screen mode, colours, the bell, seconds since midnight and the date. Printing to an
 * open file is chosen per statement with select_file_output and follows the same endings, without
 * fitting or wrapping.
 */
#include <gtest/gtest.h>

#include <string>

#include "console/console.h"
#include "tests/fakes.h"

namespace {

using console::Ending;
using console::Fault;
using console::ScreenMode;

// cursor() is where the next character would go, while raw_cursor() is the screen's stored
// position, which can be column 81 after a full line.
class ConsoleTextTest : public ::testing::Test, protected fakes::TestConsole {
 protected:
  std::pair<int, int> cursor() const { return {console.cursor_row(), console.cursor_column()}; }
  std::pair<int, int> raw_cursor() const {
    return {console.screen().raw_cursor_row(), console.screen().raw_cursor_column()};
  }
  // Rows read back at all 80 columns, so expected text is padded with blanks to match.
  static std::string padded(std::string_view text) {
    std::string line(text);
    line.resize(console::Screen::columns, ' ');
    return line;
  }
};

TEST_F(ConsoleTextTest, HostShowsTheConsolesScreen) { EXPECT_EQ(host.attached, &console.screen()); }

TEST_F(ConsoleTextTest, EightyCharactersLeaveThePendingWrapState) {
  console.locate(5, 1);
  // Eighty characters from column 1 fill the row exactly. The raw cursor waits at (5, 81), while
  // the reported cursor already shows (6, 1), where 'b' then lands.
  console.print_text(std::string(80, 'a'));
  EXPECT_EQ(cursor(), std::make_pair(6, 1));
  EXPECT_EQ(raw_cursor(), std::make_pair(5, 81));
  console.print_text("b");
  EXPECT_EQ(console.screen().cell(6, 1).character, 'b');
  EXPECT_EQ(cursor(), std::make_pair(6, 2));
}

// Where a pending wrap would put the next character, without moving.
TEST_F(ConsoleTextTest, CursorRowInPendingWrapIsTheRowALineEndWouldGive) {
  // Rows 1 and 23 report the next row, while rows 24 and 25 both report 24, since a line end there
  // scrolls and stays on row 24.
  for (const auto& [row, reported] : {std::pair{1, 2}, {23, 24}, {24, 24}, {25, 24}}) {
    console.locate(row, 80);
    console.print_text("x");
    EXPECT_EQ(console.cursor_row(), reported) << row;
    EXPECT_EQ(console.cursor_column(), 1) << row;
    EXPECT_EQ(raw_cursor(), std::make_pair(row, 81)) << row;
  }
}

TEST_F(ConsoleTextTest, LineEndOnTheBottomRowScrollsTheRegionAndKeepsTheRow) {
  console.print_text("top", Ending::line_end);
  console.print_text("second");
  console.locate(25, 1);
  console.print_text("status");
  // The line end on row 25 scrolls rows 1 to 24 up, dropping "top" and leaving "second" on row 1.
  // Row 25 keeps "status" and the cursor moves to row 24.
  console.print_text("", Ending::line_end);
  EXPECT_EQ(cursor(), std::make_pair(24, 1));
  EXPECT_EQ(row_text(1), padded("second"));
  EXPECT_EQ(row_text(25), padded("status"));
}

TEST_F(ConsoleTextTest, EmptyTextWithLineEndOnlyEndsTheLine) {
  console.locate(3, 10);
  const auto before = row_text(3);
  console.print_text("", Ending::line_end);
  EXPECT_EQ(cursor(), std::make_pair(4, 1));
  EXPECT_EQ(row_text(3), before);
}

struct FitCase {
  int column;
  std::size_t length;
  int first_row;     // where the text's first character lands
  int first_column;
  int end_row;       // raw cursor afterwards
  int end_column;
};

TEST_F(ConsoleTextTest, TextThatDoesNotFitStartsOnTheNextLine) {
  // From column 75 only 6 columns are free, so 10 characters start a fresh row. Text longer than
  // 80 never fits: from column 1 it starts in place and wraps, 80 then 20, to raw (8, 21). From
  // column 5 it first moves to row 8.
  const FitCase cases[] = {
      {75, 10, 8, 1, 8, 11},    // 6 columns free: a fresh line
      {71, 10, 7, 71, 7, 81},   // exactly fits, ends in column 80
      {80, 1, 7, 80, 7, 81},
      {81, 1, 8, 1, 8, 2},      // pending wrap: nothing is free
      {1, 100, 7, 1, 8, 21},    // longer than a line: wraps character by character
      {5, 100, 8, 1, 9, 21},
  };
  for (const FitCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "column " << c.column << ", length " << c.length);
    console.clear_screen();
    // Column 81 stands for the pending wrap, reached by printing one character at column 80.
    console.locate(7, c.column == 81 ? 80 : c.column);
    if (c.column == 81) console.print_text("p");
    console.print_text(std::string(c.length, 'q'));
    EXPECT_EQ(console.screen().cell(c.first_row, c.first_column).character, 'q');
    if (c.first_column > 1) {
      EXPECT_NE(console.screen().cell(c.first_row, c.first_column - 1).character, 'q');
    }
    EXPECT_EQ(raw_cursor(), std::make_pair(c.end_row, c.end_column));
  }
}

TEST_F(ConsoleTextTest, IntegerWithNextZoneAfterAPromptFillsToColumn29) {
  console.print_text("ADC% in decimal=");
  // " 560 " fills columns 17 to 21, and next zone pads to column 29, the third zone start.
  console.print_integer(560, Ending::next_zone);
  EXPECT_EQ(row_text(1), padded("ADC% in decimal= 560"));
  EXPECT_EQ(cursor(), std::make_pair(1, 29));
}

TEST_F(ConsoleTextTest, NextZonePadsToTheZoneStartOrEndsTheLineFromColumn57) {
  // Zones start at 1, 15, 29, 43 and 57. Next zone moves on to the following start even from a
  // start itself, so 15 goes to 29; from column 57 onward it ends the line instead.
  const std::pair<int, std::pair<int, int>> cases[] = {
      {1, {2, 15}},  {2, {2, 15}},  {15, {2, 29}}, {43, {2, 57}}, {56, {2, 57}},
      {57, {3, 1}},  {60, {3, 1}},  {71, {3, 1}},  {80, {3, 1}},  {81, {3, 1}},
  };
  for (const auto& [column, expected] : cases) {
    console.locate(2, column == 81 ? 80 : column);
    if (column == 81) console.print_text("z");
    console.print_text("", Ending::next_zone);
    EXPECT_EQ(raw_cursor(), expected) << "from column " << column;
  }
}

TEST_F(ConsoleTextTest, IntegersPrintWithSignPlaceAndTrailingBlank) {
  // Each integer prints a sign place, blank when not negative, and a trailing blank. So "-5 " and
  // " 0 " share row 1, then "-32768 " on row 2 leaves the cursor at column 8.
  console.print_integer(-5, Ending::none);
  console.print_integer(0, Ending::line_end);
  console.print_integer(-32768, Ending::none);
  EXPECT_EQ(row_text(1), padded("-5  0"));
  EXPECT_EQ(row_text(2), padded("-32768"));
  EXPECT_EQ(cursor(), std::make_pair(2, 8));
}

TEST_F(ConsoleTextTest, IntegerTextIsFittedWithItsTrailingBlank) {
  console.locate(1, 76);
  console.print_integer(560, Ending::none);  // " 560 " needs 5 of the 5 free columns
  EXPECT_EQ(raw_cursor(), std::make_pair(1, 81));
  console.locate(3, 77);
  // From column 77 only 4 columns are free, so " 560 " moves whole to row 4.
  console.print_integer(560, Ending::none);
  EXPECT_EQ(row_text(4), padded(" 560"));
}

TEST_F(ConsoleTextTest, TemplatesWrapWithoutTheFitRule) {
  console.locate(1, 78);
  // The field "#####.##" prints 8 wide as "    0.10" and is not fitted. Three blanks fill columns
  // 78 to 80, and " 0.10" wraps onto row 2.
  console.print_formatted("#####.##", 0.1F, Ending::line_end);
  EXPECT_EQ(row_text(1).substr(77), "   ");
  EXPECT_EQ(row_text(2), padded(" 0.10"));
  EXPECT_EQ(cursor(), std::make_pair(3, 1));
}

TEST_F(ConsoleTextTest, TemplateLiteralTextIsPrintedAroundTheField) {
  console.print_formatted("4) Port Address           ####", std::int16_t{560}, Ending::line_end);
  // The literal text before #### is printed as is, and 560 fills the four-character field aligned
  // right.
  EXPECT_EQ(row_text(1), padded("4) Port Address            560"));
  EXPECT_EQ(cursor(), std::make_pair(2, 1));
}

TEST_F(ConsoleTextTest, LocateAcceptsTheScreensRowsAndColumns) {
  console.locate(25, 1);
  EXPECT_EQ(cursor(), std::make_pair(25, 1));
  console.locate(1, 80);
  EXPECT_EQ(cursor(), std::make_pair(1, 80));
  console.set_screen_mode(ScreenMode::chart);
  // In chart mode the screen has at least 30 rows, so row 30 is accepted.
  console.locate(30, 1);
  EXPECT_EQ(cursor(), std::make_pair(30, 1));
}

TEST_F(ConsoleTextTest, LocateOutsideTheScreenIsFatalAndMovesNothing) {
  console.locate(4, 9);
  // Rows outside 1–25 and columns outside 1–80 each raise "Illegal function call", even when the
  // other coordinate is omitted. After all of them the cursor is still at (4, 9).
  const std::pair<std::optional<int>, std::optional<int>> bad[] = {
      {26, 1}, {0, 1}, {-1, 1}, {1, 0}, {1, 81}, {std::nullopt, 81}, {26, std::nullopt}, {3, -32768},
  };
  for (const auto& [row, column] : bad) {
    try {
      console.locate(row, column);
      ADD_FAILURE() << "accepted " << row.value_or(0) << "," << column.value_or(0);
    } catch (const Fault& fault) {
      EXPECT_EQ(fault.message(), "Illegal function call");
    }
  }
  EXPECT_EQ(cursor(), std::make_pair(4, 9));
  console.set_screen_mode(ScreenMode::chart);
  EXPECT_THROW(console.locate(31, 1), Fault);
}

TEST_F(ConsoleTextTest, LocateKeepsAnOmittedCoordinate) {
  console.locate(6, 30);
  console.locate(std::nullopt, 1);
  EXPECT_EQ(cursor(), std::make_pair(6, 1));
  console.locate(9, std::nullopt);
  EXPECT_EQ(cursor(), std::make_pair(9, 1));

  console.locate(std::nullopt, 80);
  console.print_text("w");
  console.locate(12, std::nullopt);  // the pending-wrap column stays
  EXPECT_EQ(raw_cursor(), std::make_pair(12, 81));
  // The kept pending wrap means 'v' lands on row 13, column 1 rather than on row 12.
  console.print_text("v");
  EXPECT_EQ(console.screen().cell(13, 1).character, 'v');
}

TEST_F(ConsoleTextTest, ClearScreenBlanksTheBottomRowAndHomesTheCursor) {
  console.locate(25, 1);
  console.print_text("bottom");
  console.clear_screen();
  // Clearing also blanks row 25, which line ends never scroll.
  EXPECT_EQ(row_text(25), padded(""));
  EXPECT_EQ(cursor(), std::make_pair(1, 1));
}

TEST_F(ConsoleTextTest, HidingKeyLabelsChangesNothingVisible) {
  console.print_text("menu");
  // Comparing the screen's version before and after shows nothing was redrawn.
  const auto version = console.screen().version();
  console.hide_key_labels();
  EXPECT_EQ(console.screen().version(), version);
  EXPECT_EQ(row_text(25), padded(""));
}

TEST_F(ConsoleTextTest, SetColorTakesOnly0To15) {
  // Colours outside 0–15 raise a Fault. In chart mode a valid colour is stored on the characters
  // printed after it.
  for (const int colour : {-1, 16, 255}) {
    EXPECT_THROW(console.set_color(colour), Fault) << colour;
  }
  console.set_screen_mode(ScreenMode::chart);
  console.set_color(10);
  console.print_text("c");
  EXPECT_EQ(console.screen().cell(1, 1).colour, 10);
}

TEST_F(ConsoleTextTest, BeepRingsTheBellAndLeavesTheScreen) {
  console.print_text("x");
  const auto version = console.screen().version();
  console.beep();
  EXPECT_EQ(host.bells, 1);
  EXPECT_EQ(console.screen().version(), version);
  EXPECT_EQ(cursor(), std::make_pair(1, 2));
}

TEST_F(ConsoleTextTest, SecondsSinceMidnightIsRoundedOnceToSingle) {
  struct Case {
    int hour, minute, second, hundredth;
    float expected;
  };
  // The time is summed and rounded to single precision once: 23:59:59.99 becomes 86399.9921875 and
  // 12:00:00.05 becomes 43200.05078125, the nearest floats.
  const Case cases[] = {
      {23, 59, 59, 99, 86399.9921875F},
      {0, 0, 0, 0, 0.0F},
      {12, 0, 0, 5, 43200.05078125F},
      {18, 12, 16, 0, 65536.0F},
      {0, 0, 1, 10, 1.1F},
  };
  for (const Case& c : cases) {
    host.clock = {1994, 3, 7, c.hour, c.minute, c.second, c.hundredth};
    EXPECT_EQ(console.seconds_since_midnight(), c.expected) << c.hour << ":" << c.minute << ":" << c.second;
  }
}

TEST_F(ConsoleTextTest, ClockRunsOnAcrossMidnightAsTheProgramIdles) {
  host.clock = {2001, 12, 31, 23, 59, 59, 99};
  EXPECT_EQ(console.today_text(), "12-31-2001");
  // One idle step moves the clock a hundredth forward to midnight, so both the seconds and the
  // date roll over.
  console.idle();
  EXPECT_EQ(console.seconds_since_midnight(), 0.0F);
  EXPECT_EQ(console.today_text(), "01-01-2002");
}

TEST_F(ConsoleTextTest, TodayTextIsMonthDayYear) {
  host.clock = {1994, 3, 7, 10, 0, 0, 0};
  EXPECT_EQ(console.today_text(), "03-07-1994");
  host.clock = {2099, 11, 30, 0, 0, 0, 0};
  EXPECT_EQ(console.today_text(), "11-30-2099");
}

class PrintToFileTest : public ConsoleTextTest {
 protected:
  // Opens "data.txt" for append as file number 3. file_text closes all files before reading, so
  // the contents are complete.
  PrintToFileTest() { console.open_for_append("data.txt", 3); }
  std::string file_text() {
    console.close_files();
    return files.contents("data.txt");
  }
};

TEST_F(PrintToFileTest, RecordFieldsAndLineEndGoToTheFileOnly) {
  // The file choice lasts one statement, so it is made again before each print. The file receives
  // "   12.50 ", then "-5 ", then CR LF, while the screen stays blank with the cursor home.
  console.select_file_output(3);
  console.print_formatted("#####.## ", 12.5F, Ending::none);
  console.select_file_output(3);
  console.print_integer(-5, Ending::none);
  console.select_file_output(3);
  console.print_text("", Ending::line_end);
  EXPECT_EQ(file_text(), "   12.50 -5 \r\n");
  EXPECT_EQ(row_text(1), padded(""));
  EXPECT_EQ(raw_cursor(), std::make_pair(1, 1));
}

TEST_F(PrintToFileTest, TheChoiceHoldsForOneStatement) {
  console.select_file_output(3);
  console.print_text("to file");
  console.print_text("to screen");
  EXPECT_EQ(file_text(), "to file");
  EXPECT_EQ(row_text(1), padded("to screen"));
}

TEST_F(PrintToFileTest, FileLinesAreNeverFittedOrWrapped) {
  console.select_file_output(3);
  // Both prints put 100 characters on one file line, where the screen would have wrapped at 80.
  console.print_text(std::string(50, 'a'));
  console.select_file_output(3);
  console.print_text(std::string(50, 'b'), Ending::line_end);
  EXPECT_EQ(file_text(), std::string(50, 'a') + std::string(50, 'b') + "\r\n");
}

TEST_F(PrintToFileTest, NextZonePadsFromTheFilesColumnWithoutLineEnds) {
  console.select_file_output(3);
  console.print_text("ADC% in decimal=");
  console.select_file_output(3);
  console.print_integer(560, Ending::next_zone);
  console.select_file_output(3);
  console.print_text(std::string(30, 'c'), Ending::next_zone);  // from column 29 to 59, on to 71
  console.select_file_output(3);
  console.print_text("|", Ending::line_end);
  console.select_file_output(3);
  console.print_text("x", Ending::next_zone);
  // In a file, zones continue past column 57 every 14 columns: 30 characters from column 29 end at
  // 58, so the next zone is 71, 12 blanks on. After the line end, "x" pads to column 15 with 13
  // blanks.
  EXPECT_EQ(file_text(), "ADC% in decimal= 560        " + std::string(30, 'c') + std::string(12, ' ') + "|\r\n" +
                             "x" + std::string(13, ' '));
}

TEST_F(PrintToFileTest, AFileNotOpenIsRefusedAndTheScreenIsChosenAgain) {
  // File 4 was never opened, so the print fails with "Bad file name or number" and the next print
  // falls back to the screen.
  console.select_file_output(4);
  try {
    console.print_text("lost");
    ADD_FAILURE() << "printed to a file that is not open";
  } catch (const Fault& fault) {
    EXPECT_EQ(fault.message(), "Bad file name or number");
  }
  console.print_text("shown");
  EXPECT_EQ(row_text(1), padded("shown"));
}

}  // namespace
