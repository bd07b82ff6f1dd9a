/*
 * Tests how terminal input becomes PC keyboard events. Curses key codes, typed Unicode characters
 * and escape sequences are each mapped to a CP437 character or an extended scan code, and some
 * inputs map to nothing.
 */
#include "host/terminal/terminal_keys.h"

#include <gtest/gtest.h>

#define NCURSES_NOMACROS
#include <curses.h>

#include <algorithm>
#include <string_view>
#include <vector>

#include "host/cp437.h"
#include "host/terminal/escape_sequences.h"

namespace {

using console::KeyEvent;
using host::decode_escape;
using host::key_from_character;

// The break key event carries a code of zero.
constexpr KeyEvent ctrl_break{KeyEvent::Kind::ctrl_break, 0};
KeyEvent ch(int code) { return KeyEvent::character(std::uint8_t(code)); }
KeyEvent ext(int scan) { return KeyEvent::extended(std::uint8_t(scan)); }

// Curses codes map to PC extended scan codes: F1 to F10 are 59 to 68, F11 and F12 are 133 and 134,
// and F13 to F25 run from 84. Backspace and Enter become characters 8 and 13, while resize and
// mouse events give no key.
TEST(TerminalKeys, CursesKeyCodesBecomePcScanCodes) {
  struct Case {
    int code;
    std::optional<KeyEvent> key;
  };
  const std::vector<Case> cases = {
      {KEY_UP, ext(72)},         {KEY_LEFT, ext(75)},       {KEY_RIGHT, ext(77)},     {KEY_DOWN, ext(80)},
      {KEY_HOME, ext(71)},       {KEY_END, ext(79)},        {KEY_PPAGE, ext(73)},     {KEY_NPAGE, ext(81)},
      {KEY_IC, ext(82)},         {KEY_DC, ext(83)},         {KEY_F(1), ext(59)},      {KEY_F(10), ext(68)},
      {KEY_F(11), ext(133)},     {KEY_F(12), ext(134)},     {KEY_F(13), ext(84)},     {KEY_F(25), ext(94)},
      {KEY_SLEFT, ext(75)},      {KEY_BTAB, ext(15)},       {KEY_BACKSPACE, ch(8)},   {KEY_ENTER, ch(13)},
      {KEY_RESIZE, std::nullopt}, {KEY_MOUSE, std::nullopt},
  };
  const host::CursesKeyCodes codes;
  for (const Case& c : cases) EXPECT_EQ(codes.key(c.code), c.key) << keyname(c.code);
}

// ncurses hands out the codes of terminfo extension keys at start-up; the
// names with modifier 5 are the Ctrl keys the line editor uses.
TEST(TerminalKeys, ExtensionKeysWithCtrlAreThePcCtrlKeys) {
  // Finds an extension key by its terminfo name and applies a modifier in the xterm numbering,
  // where 2 is Shift, 3 is Alt, 5 is Ctrl and 7 is Ctrl+Alt.
  const auto scan_code_of = [](std::string_view name, int modifier) {
    const auto keys = host::extension_keys();
    const auto found = std::find_if(keys.begin(), keys.end(), [&](const auto& k) { return k.name == name; });
    EXPECT_NE(found, keys.end()) << name;
    return host::with_modifier(found->key, modifier);
  };
  EXPECT_EQ(scan_code_of("kLFT", 5), ext(115));
  EXPECT_EQ(scan_code_of("kRIT", 5), ext(116));
  EXPECT_EQ(scan_code_of("kEND", 5), ext(117));
  EXPECT_EQ(scan_code_of("kHOM", 5), ext(119));
  EXPECT_EQ(scan_code_of("kLFT", 2), ext(75));   // Shift changes nothing
  EXPECT_EQ(scan_code_of("kDC", 3), ext(163));   // Alt+Delete
  EXPECT_EQ(scan_code_of("kUP", 7), ext(141));   // Ctrl wins over Alt

  host::CursesKeyCodes codes;
  // Code 600 has no mapping by default, so key() gives nothing until add() binds it.
  const int chosen_code = 600;
  EXPECT_EQ(codes.key(chosen_code), std::nullopt);
  codes.add(chosen_code, scan_code_of("kLFT", 5));
  EXPECT_EQ(codes.key(chosen_code), ext(115));
}

TEST(TerminalKeys, TypedCharactersBecomePcCharacters) {
  struct Case {
    char32_t typed;
    std::optional<KeyEvent> key;
  };
  // Code 127 becomes Backspace (8), code 28 becomes a break, and code 0 becomes extended scan code
  // 3. Other characters go through CP437, e.g. é becomes 130. Characters that CP437 lacks, such as
  // € or U+0085, give no key.
  const std::vector<Case> cases = {
      {U'a', ch('a')},   {U'Z', ch('Z')},    {U' ', ch(' ')},     {3, ch(3)},        // Ctrl+C stays a character
      {13, ch(13)},      {9, ch(9)},         {8, ch(8)},          {127, ch(8)},      // Delete is Backspace
      {26, ch(26)},      {28, ctrl_break},   {0, ext(3)},         {U'é', ch(130)},
      {U'░', ch(176)},   {U'ß', ch(225)},    {0x00A0, ch(255)},   {U'€', std::nullopt},
      {0x0085, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(key_from_character(c.typed), c.key) << unsigned(c.typed);
}

TEST(TerminalKeys, EveryPrintablePcCharacterTypedComesBackAsItself) {
  // Round-trips every printable CP437 code from 32 to 255 through its Unicode character.
  for (int code = 32; code < 256; ++code) {
    const auto pc = std::uint8_t(code);
    EXPECT_EQ(key_from_character(host::cp437_to_unicode(pc)), ch(pc)) << code;
  }
}

// decode_escape reads from an Esc at the start and returns how many characters it used, counting
// the Esc, and the key if there is one. For example, "\x1b[1;5D" uses 6 and gives Ctrl+Left (115).
// An unknown or incomplete sequence still reports a length to skip, but a lone Esc followed by
// another Esc uses only 1.
TEST(TerminalKeys, EscapeSequencesBecomePcKeys) {
  struct Case {
    std::u32string_view typed;
    std::size_t length;
    std::optional<KeyEvent> key;
  };
  const std::vector<Case> cases = {
      {U"\x1b", 1, ch(27)},
      {U"\x1b\x1b[A", 1, ch(27)},          // Esc, then a key of its own
      {U"\x1b[A", 3, ext(72)},
      {U"\x1bOD", 3, ext(75)},
      {U"\x1b[1;5D", 6, ext(115)},
      {U"\x1b[1;5C", 6, ext(116)},
      {U"\x1b[1;5F", 6, ext(117)},
      {U"\x1b[1;5H", 6, ext(119)},
      {U"\x1b[H", 3, ext(71)},
      {U"\x1b[1~", 4, ext(71)},
      {U"\x1b[4~", 4, ext(79)},
      {U"\x1b[2~", 4, ext(82)},
      {U"\x1b[3~", 4, ext(83)},
      {U"\x1b[3;5~", 6, ext(147)},
      {U"\x1b[5~", 4, ext(73)},
      {U"\x1b[6~", 4, ext(81)},
      {U"\x1bOP", 3, ext(59)},
      {U"\x1b[15~", 5, ext(63)},
      {U"\x1b[21~", 5, ext(68)},
      {U"\x1b[23~", 5, ext(133)},
      {U"\x1b[24;5~", 7, ext(138)},
      {U"\x1b[[A", 4, ext(59)},              // the Linux console's F1
      {U"\x1b[[E", 4, ext(63)},
      {U"\x1b[7^", 4, ext(119)},             // rxvt's Ctrl+Home
      {U"\x1bOd", 3, ext(115)},              // rxvt's Ctrl+Left
      {U"\x1b[1;3A", 6, ext(152)},           // Alt+Up
      {U"\x1b[Z", 3, ext(15)},               // Shift+Tab
      {U"\x1bOp", 3, ch('0')},               // keypad in application mode
      {U"\x1bOM", 3, ch(13)},
      {U"\x1bm", 2, ext(50)},                // Alt+M
      {U"\x1bQ", 2, ext(16)},
      {U"\x1b" "1", 2, ext(120)},
      {U"\x1bO", 2, ext(24)},                // Alt+O, nothing after it
      {U"\x1b[Axyz", 3, ext(72)},            // what follows is typed text
      {U"\x1b[?1;2c", 7, std::nullopt},      // a terminal's reply is no key
      {U"\x1b[1;5", 5, std::nullopt},        // cut short
      {U"\x1b[\x1b[A", 2, std::nullopt},     // Alt+[ is no PC key; the Esc starts anew
      {U"\x1b[99~", 5, std::nullopt},
      {U"\x1b;", 2, std::nullopt},
  };
  for (const Case& c : cases) {
    const host::EscapeKey decoded = decode_escape(c.typed);
    EXPECT_EQ(decoded.length, c.length) << c.typed.size() << " characters from position 1";
    EXPECT_EQ(decoded.key, c.key) << c.typed.size() << " characters from position 1";
  }
}

}  // namespace
