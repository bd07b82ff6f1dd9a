/*
 * Checks edit_line, which asks a callback for keys until Enter, edits the entry while echoing it
 * on a Screen from the cursor position, and returns the text. The fixture's edit starts the cursor
 * at row 5, column 3 by default, feeds a scripted key list, records the text cursor shape at each
 * key request and counts bells. The tests compare the returned entry, the echoed rows and the
 * final cursor, and follow how long entries wrap and scroll.
 */
#include "console/line_editor.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "console/fault.h"
#include "console/screen.h"
#include "tests/fakes.h"

namespace {

using console::Key;
using console::Screen;
using console::TextCursor;

constexpr Key left = Key::extended(75), right = Key::extended(77), home = Key::extended(71),
              end = Key::extended(79), insert = Key::extended(82), del = Key::extended(83),
              ctrl_left = Key::extended(115), ctrl_right = Key::extended(116), ctrl_end = Key::extended(117),
              f1 = Key::extended(59), f10 = Key::extended(68), f11 = Key::extended(133),
              f12 = Key::extended(134), up = Key::extended(72), ctrl_break = Key::extended(0);
constexpr Key enter = Key::character('\r'), backspace = Key::character('\b'), tab = Key::character('\t'),
              esc = Key::character('\x1b'), ctrl_c = Key::character('\x03');

// A part of what is typed: one key, or a text typed character by
// character.
struct Typed {
  // These constructors are implicit, so a brace list passed to keys can mix single keys and
  // strings.
  Typed(Key key) : keys{key} {}
  Typed(const char* text) : Typed(std::string(text)) {}
  Typed(const std::string& text) {
    for (char c : text) keys.push_back(Key::character(c));
  }
  std::vector<Key> keys;
};

// The keys in typing order.
std::vector<Key> keys(std::initializer_list<Typed> parts) {
  std::vector<Key> typed;
  for (const Typed& part : parts) typed.insert(typed.end(), part.keys.begin(), part.keys.end());
  return typed;
}

class LineEditorTest : public ::testing::Test {
 protected:
  // Edits from the given cursor position; records the text cursor shape at
  // each key request.
  std::string edit(const std::vector<Key>& typed, int row = 5, int column = 3) {
    screen.move_cursor(row, column);
    std::size_t next = 0;
    return console::edit_line(
        screen,
        [&] {
          shapes.push_back(screen.text_cursor());
          // The shape is recorded before the end-of-script check, and running out of keys throws,
          // so a case missing its Enter fails instead of reading past the vector.
          if (next == typed.size()) throw std::logic_error("the editor wanted more keys than were typed");
          return typed[next++];
        },
        [&] { ++beeps; });
  }

  std::string row(int r) const { return fakes::row_text(screen, r); }
  std::pair<int, int> cursor() const { return {screen.raw_cursor_row(), screen.raw_cursor_column()}; }
  // Rows are compared as full 80-column lines padded with blanks.
  static std::string line(const std::string& text) { return text + std::string(80 - text.size(), ' '); }

  fakes::FakeGlyphs glyphs;
  Screen screen{glyphs};
  std::vector<TextCursor> shapes;
  int beeps = 0;
};

TEST_F(LineEditorTest, KeysEditTheEntryAndItsEcho) {
  struct Case {
    std::vector<Key> typed;
    std::string entry;
    int beeps = 0;
  };
  // The editor starts in overwrite mode, so "X" replaces b. Right past the end adds a blank; left
  // at the start and del at the end do nothing. ctrl_left goes to the start of the current or
  // previous word, and ctrl_right to the next word, or to the end after the last; ctrl_end cuts
  // from the cursor; esc clears the entry. Tab pads to the next multiple of eight, so "ab" gains
  // six blanks. Function keys are ignored, up rings once, control characters are entered as text,
  // and keys after Enter are never read.
  const Case cases[] = {
      {keys({"abc", enter}), "abc"},
      {keys({"abc", left, left, "X", enter}), "aXc"},
      {keys({"abc", left, left, insert, "XY", enter}), "aXYbc"},
      {keys({"abc", backspace, enter}), "ab"},
      {keys({"abc", left, backspace, enter}), "ac"},
      {keys({"abc", home, backspace, enter}), "bc"},
      {keys({"abc", home, del, enter}), "bc"},
      {keys({"abc", del, enter}), "abc"},
      {keys({"abc", home, left, "X", end, "Y", enter}), "XbcY"},
      {keys({"ab", right, "c", enter}), "ab c"},
      {keys({"abc", home, right, right, right, right, "d", enter}), "abc d"},
      {keys({"one two three", ctrl_left, "X", enter}), "one two Xhree"},
      {keys({"one two, three", ctrl_left, ctrl_left, "X", enter}), "one Xwo, three"},
      {keys({"one, two", home, ctrl_right, "X", enter}), "one, Xwo"},
      {keys({"one", home, ctrl_right, ctrl_right, "X", enter}), "oneX"},
      {keys({"abcdef", home, right, right, ctrl_end, enter}), "ab"},
      {keys({"abc", esc, "xy", enter}), "xy"},
      {keys({"abc", left, esc, esc, enter}), ""},
      {keys({"ab", tab, "c", enter}), "ab      c"},
      {keys({tab, "c", enter}), "        c"},
      {keys({"abcdefgh", tab, "c", enter}), "abcdefgh        c"},
      {keys({"ab", f1, f10, f11, f12, "c", enter}), "abc"},
      {keys({"ab", up, "c", enter}), "abc", 1},
      {keys({"a\x01" "b\n", enter}), "a\x01" "b\n"},
      {keys({"a", enter, "b"}), "a"},
  };
  for (const Case& c : cases) {
    screen.clear();
    beeps = 0;
    EXPECT_EQ(edit(c.typed), c.entry);
    // The cursor starts at column 3, so the echo follows two blank columns and the cursor ends
    // just past the entry; "abc" leaves it at column 6.
    EXPECT_EQ(row(5), line("  " + c.entry)) << c.entry;
    EXPECT_EQ(cursor(), std::make_pair(5, 3 + static_cast<int>(c.entry.size()))) << c.entry;
    EXPECT_EQ(beeps, c.beeps) << c.entry;
  }
}

TEST_F(LineEditorTest, ShowsTheTextCursorOnlyWhileEditing) {
  edit(keys({"a", insert, "b", insert, enter}));
  // Overwrite mode shows an underline and insert mode the lower half. The five shapes are those
  // before a, insert, b, insert and Enter, and the cursor is hidden once the entry ends.
  EXPECT_EQ(shapes, (std::vector<TextCursor>{TextCursor::underline, TextCursor::underline, TextCursor::lower_half,
                                             TextCursor::lower_half, TextCursor::underline}));
  EXPECT_EQ(screen.text_cursor(), TextCursor::hidden);
}

TEST_F(LineEditorTest, InsertModeStartsOffAtEachEntry) {
  edit(keys({insert, enter}));
  // Insert was left on in the previous entry, yet X overwrites a here.
  EXPECT_EQ(edit(keys({"abc", home, "X", enter})), "Xbc");
}

TEST_F(LineEditorTest, BreakKeysEndTheEntryAndHideTheCursor) {
  for (const Key key : {ctrl_c, ctrl_break}) {
    EXPECT_THROW(edit(keys({"ab", key})), console::UserBreak);
    EXPECT_EQ(screen.text_cursor(), TextCursor::hidden);
  }
}

// The entry holds at most 255 characters: y and z each ring, right past the end rings, and tab
// rings.
TEST_F(LineEditorTest, StopsAt255CharactersWithTheBell) {
  std::string full(255, 'x');
  EXPECT_EQ(edit(keys({full, "yz", right, tab, enter}), 1, 1), full);
  EXPECT_EQ(beeps, 2 + 1 + 1);  // the tab stop after position 255 is one blank away
  beeps = 0;
  // At home, a and b overwrite without lengthening the entry, but inserting c would make 256
  // characters, so it rings instead.
  EXPECT_EQ(edit(keys({full, home, "ab", insert, "c", enter}), 1, 1), "ab" + full.substr(2));
  EXPECT_EQ(beeps, 1);
}

TEST_F(LineEditorTest, LongEntriesContinueOnTheFollowingLines) {
  std::string text(100, 'a');
  // From column 3, row 5 holds 78 characters and row 6 the other 21 of the 99 left after
  // backspace; backspace also blanks the echo of the 100th.
  EXPECT_EQ(edit(keys({text, home, "Z", end, backspace, enter})), "Z" + text.substr(1, 98));
  EXPECT_EQ(row(5), line("  Z" + text.substr(0, 77)));
  EXPECT_EQ(row(6), line(text.substr(0, 21)));
  EXPECT_EQ(cursor(), std::make_pair(6, 22));
}

TEST_F(LineEditorTest, AnEntryAtTheFootOfTheRegionScrollsItAndKeepsTrackOfItsStart) {
  // Row 25 is outside the region that scrolls, so B stays there. The 100-character entry starting
  // on row 24 scrolls the region up one line, and home still finds the entry's start, now on row
  // 23.
  screen.move_cursor(25, 1);
  screen.put_character('B');
  std::string text(100, 'a');
  EXPECT_EQ(edit(keys({text, home, "Z", enter}), 24), "Z" + text.substr(1));
  EXPECT_EQ(row(23), line("  Z" + text.substr(0, 77)));
  EXPECT_EQ(row(24), line(text.substr(0, 22)));
  EXPECT_EQ(row(25), line("B"));
  EXPECT_EQ(cursor(), std::make_pair(24, 23));
}

TEST_F(LineEditorTest, AnEntryEndingInColumn80LeavesTheCursorWaitingToWrap) {
  std::string text(78, 'a');
  // 78 characters from column 3 end exactly at column 80, so the cursor reports
  // pending_wrap_column rather than moving down, and row 23 stays blank because nothing scrolled.
  EXPECT_EQ(edit(keys({text, enter}), 24), text);
  EXPECT_EQ(cursor(), std::make_pair(24, Screen::pending_wrap_column));
  EXPECT_EQ(row(24), "  " + text);
  EXPECT_EQ(row(23), line(""));
}

TEST_F(LineEditorTest, AnEntryAfterAPromptEndingInColumn80StartsOnTheNextLine) {
  // A cursor waiting to wrap makes the entry start at column 1 of the next row.
  EXPECT_EQ(edit(keys({"ab", left, "X", enter}), 5, Screen::pending_wrap_column), "aX");
  EXPECT_EQ(row(6), line("aX"));
  EXPECT_EQ(cursor(), std::make_pair(6, 3));
}

TEST_F(LineEditorTest, AnEntryOnTheBottomRowContinuesAboveIt) {
  std::string text(90, 'a');
  // On row 25 the first 80 characters fill the row and the remaining 10 go onto row 24, above it,
  // where the cursor ends at column 11.
  EXPECT_EQ(edit(keys({text, home, "Z", enter}), 25, 1), "Z" + text.substr(1));
  EXPECT_EQ(row(25), "Z" + text.substr(0, 79));
  EXPECT_EQ(row(24), line(text.substr(0, 10)));
  EXPECT_EQ(cursor(), std::make_pair(24, 11));
}

}  // namespace
