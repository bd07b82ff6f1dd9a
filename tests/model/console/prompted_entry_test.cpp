/*
 * Tests the console's prompted entries (integer, single-precision and line input) through a fake
 * host: each test queues keystrokes on `host` first, then calls the entry, which reads them back
 * in order. Each test then checks the value returned, the text left on screen rows and the raw
 * cursor position. `fakes::TestConsole` supplies the shared `console`, `host` and `row_text`. A
 * refused entry shows up on screen as a blank row, a message row or two, and the prompt printed
 * again.
 */
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "console/console.h"
#include "tests/fakes.h"

namespace {

using console::KeyEvent;

class PromptedEntryTest : public ::testing::Test, protected fakes::TestConsole {
 protected:
  // The identity defaults to the meter's, so the recorder fixture below can reuse every helper
  // with its own identity.
  explicit PromptedEntryTest(console::ProgramIdentity identity = fakes::meter_identity())
      : TestConsole(std::move(identity)) {}

  // Pads `text` with spaces to a full 80-column row, the form `row_text` returns; `text` must not
  // be longer than 80 characters.
  static std::string line(const std::string& text) { return text + std::string(80 - text.size(), ' '); }
  // Row and column as one pair, so a single EXPECT_EQ checks both against std::make_pair.
  std::pair<int, int> raw_cursor() const {
    return {console.screen().raw_cursor_row(), console.screen().raw_cursor_column()};
  }
};

TEST_F(PromptedEntryTest, EnterAloneAnswersTheAveragingQuestionWithZero) {
  console.locate(3, 1);
  host.type_text("\r");
  // A bare Enter gives 0, the prompt gets "? " appended, and the line end leaves the cursor at the
  // start of row 4.
  EXPECT_EQ(console.input_integer("ENTER AVERAGING (1-5000)", true), 0);
  EXPECT_EQ(row_text(3), line("ENTER AVERAGING (1-5000)? "));
  EXPECT_EQ(raw_cursor(), std::make_pair(4, 1));
}

TEST_F(PromptedEntryTest, ARefusedEntryIsAnsweredAndAskedAgain) {
  struct Case {
    std::string typed;
    std::int16_t result;
    std::vector<std::string> rows;
  };
  // In each case every refused entry adds a blank row, its message rows, then the prompt again. "1
  // 2" is accepted as 12, so spaces inside the digits are dropped, while "5,3" is refused.
  const Case cases[] = {
      {"3\r", 3, {"Select? 3"}},
      {"-1\r", -1, {"Select? -1"}},
      {"12abc\r7\r", 7, {"Select? 12abc", "", "Redo from start", "Select? 7"}},
      {"99999\r5\r", 5, {"Select? 99999", "", "Overflow", "Redo from start", "Select? 5"}},
      {"5,3\r1 2\r", 12, {"Select? 5,3", "", "Redo from start", "Select? 1 2"}},
  };
  for (const Case& c : cases) {
    console.clear_screen();
    host.type_text(c.typed);
    EXPECT_EQ(console.input_integer("Select", true), c.result) << c.typed;
    for (std::size_t i = 0; i < c.rows.size(); ++i) {
      EXPECT_EQ(row_text(static_cast<int>(i) + 1), line(c.rows[i])) << c.typed;
    }
    // The cursor always ends at column 1 of the row after the last expected row.
    EXPECT_EQ(raw_cursor(), std::make_pair(static_cast<int>(c.rows.size()) + 1, 1)) << c.typed;
  }
}

TEST_F(PromptedEntryTest, TheIntervalEntryRepeatsOnlyItsBlankPrompt) {
  console.print_formatted("ENTER INTERVAL (MIN #.######)", 0.05494505167007446);
  host.type_text("fast\r0.5\r");
  // The retry repeats only the " " prompt on row 4, not the text printed before the first entry.
  EXPECT_EQ(console.input_single(" ", false), 0.5f);
  EXPECT_EQ(row_text(1), line("ENTER INTERVAL (MIN 0.054945) fast"));
  EXPECT_EQ(row_text(2), line(""));
  EXPECT_EQ(row_text(3), line("Redo from start"));
  EXPECT_EQ(row_text(4), line(" 0.5"));
}

TEST_F(PromptedEntryTest, TextEntriesGiveOneItem) {
  console.locate(15, 20);
  host.type_text("  data.txt  \r");
  // Leading and trailing spaces are stripped from the answer, and the prompt starts at column 20,
  // after 19 blank columns.
  EXPECT_EQ(console.input_line("or just enter for no file ", true), "data.txt");
  EXPECT_EQ(row_text(15), line(std::string(19, ' ') + "or just enter for no file ?   data.txt"));

  console.clear_screen();
  host.type_text("a,b\r\"a,b\"\r");
  // The unquoted "a,b" is refused and the quoted retry is returned without its quotes.
  EXPECT_EQ(console.input_line("", true), "a,b");
  EXPECT_EQ(row_text(1), line("? a,b"));
  EXPECT_EQ(row_text(3), line("Redo from start"));
  EXPECT_EQ(row_text(4), line("? \"a,b\""));
}

TEST_F(PromptedEntryTest, ThePromptIsNotFittedToTheLine) {
  console.locate(1, 75);
  host.type_text("x\r");
  EXPECT_EQ(console.input_line("ABCDEFGHIJ", false), "x");
  // A prompt that starts at column 75 is not moved to a new line: six characters fill columns 75
  // to 80 and the rest wraps onto row 2.
  EXPECT_EQ(row_text(1), line(std::string(74, ' ') + "ABCDEF"));
  EXPECT_EQ(row_text(2), line("GHIJx"));
}

TEST_F(PromptedEntryTest, EditingKeysReachTheEditor) {
  host.type_text("abc");
  host.type(KeyEvent::extended(71));  // Home
  host.type(KeyEvent::extended(82));  // Insert
  host.type_text("X\r");
  // Home then Insert places X before the typed text instead of over it.
  EXPECT_EQ(console.input_line("", false), "Xabc");
}

TEST_F(PromptedEntryTest, CtrlCAndCtrlBreakEndTheProgram) {
  host.type_text("12\x03");
  // Ctrl-C (character 3) ends the entry by throwing UserBreak, even after digits were typed.
  EXPECT_THROW(console.input_integer("Select", true), console::UserBreak);
  host.type_text("12");
  host.type(KeyEvent{KeyEvent::Kind::ctrl_break, 0});
  EXPECT_THROW(console.input_integer("Select", true), console::UserBreak);
  // After the break the text cursor is left hidden.
  EXPECT_EQ(console.screen().text_cursor(), console::TextCursor::hidden);
}

// Same fixture, but the console runs with the recorder's identity.
class RecorderEntryTest : public PromptedEntryTest {
 protected:
  RecorderEntryTest() : PromptedEntryTest(fakes::recorder_identity()) {}
};

TEST_F(RecorderEntryTest, CtrlBreakEndsAnEntryOfTheRecorder) {
  host.type_text("12");
  host.type(KeyEvent{KeyEvent::Kind::ctrl_break, 0});
  EXPECT_THROW(console.input_line("or just enter for no file ", true), console::UserBreak);
}

}  // namespace
