/*
 * Drives the console's end-of-program paths on two fake programs with different identities: fault
 * reports, break reports and the normal end. Each test then reads back screen rows, the cursor,
 * waiting keys and fake files. Every path is expected to return the screen to text mode and close
 * open files after writing their buffered text. A report also discards keys typed before it and,
 * when the host asks for a pause at exit, waits for a key typed after the message.
 */
#include <regex>
#include <string>

#include <gtest/gtest.h>

#include "console/console.h"
#include "tests/fakes.h"

namespace {

using console::KeyEvent;
using console::ScreenMode;

class FaultReportTest : public ::testing::Test {
 protected:
  // Pads text to the full 80-column row that row_text returns, so text must be at most 80
  // characters long.
  static std::string line(const std::string& text) { return text + std::string(80 - text.size(), ' '); }
  static std::pair<int, int> raw_cursor(const fakes::TestConsole& t) {
    return {t.console.screen().raw_cursor_row(), t.console.screen().raw_cursor_column()};
  }

  fakes::TestConsole meter{fakes::meter_identity()};
  fakes::TestConsole recorder{fakes::recorder_identity()};
};

TEST_F(FaultReportTest, TheReportLineNamesTheFaultAndTheProgram) {
  struct Case {
    fakes::TestConsole& program;
    std::string message;
    std::string expected_start;
  };
  const Case cases[] = {
      {meter, "Overflow", "Overflow in module voltmon  at address "},
      {recorder, "Bad file name", "Bad file name in line No line number in module chartrec at address "},
  };
  for (const Case& c : cases) {
    // The report starts with a line end, so after text on row 3 it lands on row 4. A second line
    // end leaves the cursor at the start of row 5.
    c.program.console.locate(3, 5);
    c.program.console.print_text("text");
    c.program.console.report_fault(c.message);
    // Each whitespace in the expected start becomes \s in the pattern. The address is then matched
    // as two groups of four hex digits, followed by the blanks up to column 80.
    const std::regex report(std::regex_replace(c.expected_start, std::regex("\\s"), "\\s") +
                            "[0-9A-F]{4}:[0-9A-F]{4} *");
    EXPECT_TRUE(std::regex_match(c.program.row_text(4), report)) << c.program.row_text(4);
    EXPECT_EQ(c.program.row_text(5), line(""));
    EXPECT_EQ(raw_cursor(c.program), std::make_pair(5, 1));
  }
}

TEST_F(FaultReportTest, TheLocationIsTheSameForTheSameFault) {
  // Each report moves two rows down, so the Disk full reports sit on rows 2 and 4 and the Overflow
  // ones on rows 6 and 8.
  for (int i = 0; i < 2; ++i) meter.console.report_fault("Disk full");
  for (int i = 0; i < 2; ++i) meter.console.report_fault("Overflow");
  EXPECT_EQ(meter.row_text(2), meter.row_text(4));
  EXPECT_EQ(meter.row_text(6), meter.row_text(8));
  // Takes the nine characters after the 12-character " at address ", which hold the
  // four-colon-four location.
  const auto location = [&](int row) {
    const std::string text = meter.row_text(row);
    return text.substr(text.find(" at address ") + 12, 9);
  };
  EXPECT_NE(location(2), location(6));
}

TEST_F(FaultReportTest, WaitsForAKeyTypedAfterTheMessage) {
  meter.host.pause_at_exit = true;
  meter.host.type_text("early");
  meter.host.type(KeyEvent::character('x'), 5);    // during the pause: thrown away
  meter.host.type(KeyEvent::character('y'), 100);  // ends the wait
  meter.console.report_fault("Overflow");
  EXPECT_EQ(meter.row_text(3), line(""));
  EXPECT_EQ(meter.row_text(4), line("Hit any key to return to system"));
  EXPECT_EQ(raw_cursor(meter), std::make_pair(5, 1));
  // The typed-ahead text and the discarded x are both gone. idle_steps shows that the wait lasted
  // at least until y was typed.
  EXPECT_EQ(meter.keys_waiting(), 0u);
  EXPECT_GE(meter.host.idle_steps, 100);
}

TEST_F(FaultReportTest, ABreakKeyOnlyEndsTheWait) {
  recorder.host.pause_at_exit = true;
  // A ctrl-break during the wait counts as the key that ends it, and the prompt still appears
  // where a normal report puts it.
  recorder.host.type(KeyEvent{KeyEvent::Kind::ctrl_break, 0}, 50);
  recorder.console.report_fault("Overflow");
  EXPECT_EQ(recorder.row_text(4), line("Hit any key to return to system"));
}

TEST_F(FaultReportTest, FilesAreClosedWithTheirTextAndTheTextModeComesBack) {
  recorder.console.open_for_append("data.txt", 3);
  recorder.console.select_file_output(3);
  recorder.console.print_text("    0.10 ");
  ASSERT_TRUE(recorder.console.set_screen_mode(ScreenMode::chart));
  recorder.console.report_fault("Illegal function call");
  EXPECT_EQ(recorder.files.contents("data.txt"), "    0.10 ");
  EXPECT_EQ(recorder.console.screen().mode(), ScreenMode::text);
  // Reopening number 3 can succeed only because the report freed it.
  EXPECT_NO_THROW(recorder.console.open_for_append("data.txt", 3));
}

TEST_F(FaultReportTest, AFileThatCannotBeWrittenDoesNotStopTheReport) {
  // Capacity 0 makes the fake file system refuse the buffered text, yet the report still completes
  // and frees the number.
  recorder.files.capacity = 0;
  recorder.console.open_for_append("data.txt", 3);
  recorder.console.select_file_output(3);
  recorder.console.print_text("lost");
  EXPECT_NO_THROW(recorder.console.report_fault("Disk full"));
  EXPECT_NO_THROW(recorder.console.open_for_append("data.txt", 3));
}

TEST_F(FaultReportTest, BreakIsShownAtTheCursor) {
  recorder.host.type_text("typed ahead");
  recorder.console.print_text("abc");
  recorder.console.report_break();
  // No line end comes before or after *Break*. It follows abc on row 1, and the cursor ends on
  // column 11, after the ten characters.
  EXPECT_EQ(recorder.row_text(1), line("abc*Break*"));
  EXPECT_EQ(raw_cursor(recorder), std::make_pair(1, 11));
  EXPECT_EQ(recorder.keys_waiting(), 0u);

  meter.host.pause_at_exit = true;
  meter.host.type(KeyEvent::character(' '), 50);
  meter.console.report_break();
  EXPECT_EQ(meter.row_text(1), line("*Break*"));
  EXPECT_EQ(meter.row_text(2), line("Hit any key to return to system"));
  EXPECT_EQ(raw_cursor(meter), std::make_pair(3, 1));
}

TEST_F(FaultReportTest, TheChartAsLeftOutlivesTheReturnToTextMode) {
  ASSERT_TRUE(recorder.console.set_screen_mode(ScreenMode::chart));
  recorder.console.set_pixel(10, 20, 12);
  recorder.console.report_break();
  // final_screen keeps the chart as the break left it, including *Break* at cell 1,1, while
  // screen() is back in text mode.
  const console::Screen& last = recorder.console.final_screen();
  EXPECT_EQ(recorder.console.screen().mode(), ScreenMode::text);
  EXPECT_EQ(last.mode(), ScreenMode::chart);
  EXPECT_EQ(last.pixel(10, 20), 12);
  EXPECT_EQ(last.cell(1, 1).character, '*');

  ASSERT_TRUE(meter.console.set_screen_mode(ScreenMode::text));
  meter.console.print_text("text");
  meter.console.report_break();
  // When the program was already in text mode, both calls return the same object.
  EXPECT_EQ(&meter.console.final_screen(), &meter.console.screen());
}

TEST_F(FaultReportTest, TheNormalEndClosesFilesQuietly) {
  recorder.console.open_for_append("data.txt", 3);
  recorder.console.select_file_output(3);
  recorder.console.print_text("last", console::Ending::line_end);
  ASSERT_TRUE(recorder.console.set_screen_mode(ScreenMode::chart));
  recorder.console.print_text("chart");
  // end_program finishes by throwing ProgramEnd. The file still gets its last line, and row 1 of
  // the restored text screen is blank, so nothing is reported.
  EXPECT_THROW(recorder.console.end_program(), console::ProgramEnd);
  EXPECT_EQ(recorder.files.contents("data.txt"), "last\r\n");
  EXPECT_EQ(recorder.console.screen().mode(), ScreenMode::text);
  EXPECT_EQ(recorder.row_text(1), line(""));
}

}  // namespace
