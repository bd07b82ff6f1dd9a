#include "platform/terminal/terminal_keys.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string_view>
#include <vector>

#include "console/cp437.h"
#include "platform/terminal/key_decoder.h"

namespace {

using console::KeyEvent;
using platform::with_modifier;
using platform::key_from_character;

constexpr KeyEvent ctrl_break{KeyEvent::Kind::ctrl_break, 0};
KeyEvent ch(int code) { return KeyEvent::character(std::uint8_t(code)); }
KeyEvent ext(int scan) { return KeyEvent::extended(std::uint8_t(scan)); }

TEST(TerminalKeys, ModifierNumbersChooseThePcKey) {
  EXPECT_EQ(with_modifier(platform::pc_key::left, 5), ext(115));
  EXPECT_EQ(with_modifier(platform::pc_key::right, 5), ext(116));
  EXPECT_EQ(with_modifier(platform::pc_key::end, 5), ext(117));
  EXPECT_EQ(with_modifier(platform::pc_key::home, 5), ext(119));
  EXPECT_EQ(with_modifier(platform::pc_key::left, 2), ext(75));   // Shift changes nothing
  EXPECT_EQ(with_modifier(platform::pc_key::del, 3), ext(163));   // Alt+Delete
  EXPECT_EQ(with_modifier(platform::pc_key::up, 7), ext(141));    // Ctrl wins over Alt
}

TEST(TerminalKeys, TypedCharactersBecomePcCharacters) {
  struct Case {
    char32_t typed;
    std::optional<KeyEvent> key;
  };
  const std::vector<Case> cases = {
      {U'a', ch('a')},   {U'Z', ch('Z')},    {U' ', ch(' ')},     {3, ch(3)},        // Ctrl+C stays a character
      {13, ch(13)},      {10, ch(13)},       {9, ch(9)},         {8, ch(8)},          {127, ch(8)},      // Delete is Backspace
      {26, ch(26)},      {28, ctrl_break},   {0, ch(' ')},         {U'é', ch(130)},
      {U'░', ch(176)},   {U'ß', ch(225)},    {0x00A0, ch(255)},   {U'€', std::nullopt},
      {0x0085, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(key_from_character(c.typed), c.key) << unsigned(c.typed);
}

TEST(TerminalKeys, EveryPrintablePcCharacterTypedComesBackAsItself) {
  for (int code = 32; code < 256; ++code) {
    const auto pc = std::uint8_t(code);
    EXPECT_EQ(key_from_character(console::cp437_to_unicode(pc)), ch(pc)) << code;
  }
}

// Everything typed is read at once; the keys are taken after the wait for
// a sequence's rest is over.
std::vector<KeyEvent> keys_of(std::u32string_view typed) {
  platform::KeyDecoder decoder;
  const auto start = platform::KeyDecoder::Clock::time_point{} + std::chrono::hours(1);
  decoder.add(typed, start);
  std::vector<KeyEvent> keys = decoder.take_keys(start);
  for (const KeyEvent& key : decoder.take_keys(start + platform::KeyDecoder::sequence_wait)) keys.push_back(key);
  return keys;
}

TEST(TerminalKeys, EscapeSequencesBecomePcKeys) {
  struct Case {
    std::u32string_view typed;
    std::vector<KeyEvent> keys;
  };
  const std::vector<Case> cases = {
      {U"\x1b[A", {ext(72)}},
      {U"\x1bOD", {ext(75)}},
      {U"\x1b[1;5D", {ext(115)}},
      {U"\x1b[1;5C", {ext(116)}},
      {U"\x1b[1;5F", {ext(117)}},
      {U"\x1b[1;5H", {ext(119)}},
      {U"\x1b[H", {ext(71)}},
      {U"\x1b[F", {ext(79)}},
      {U"\x1b[1~", {ext(71)}},
      {U"\x1b[4~", {ext(79)}},
      {U"\x1b[2~", {ext(82)}},
      {U"\x1b[3~", {ext(83)}},
      {U"\x1b[3;5~", {ext(147)}},
      {U"\x1b[5~", {ext(73)}},
      {U"\x1b[6~", {ext(81)}},
      {U"\x1bOP", {ext(59)}},
      {U"\x1b[15~", {ext(63)}},
      {U"\x1b[21~", {ext(68)}},
      {U"\x1b[23~", {ext(133)}},
      {U"\x1b[24;5~", {ext(138)}},
      {U"\x1b[[A", {ext(59)}},                 // the Linux console's F1
      {U"\x1b[[E", {ext(63)}},
      {U"\x1b[7^", {ext(119)}},                // rxvt's Ctrl+Home
      {U"\x1bOd", {ext(115)}},                 // rxvt's Ctrl+Left
      {U"\x1b[1;3A", {ext(152)}},              // Alt+Up
      {U"\x1b[Z", {ext(15)}},                  // Shift+Tab
      {U"\x1b[P", {ext(83)}},                  // st's Delete, keypad in numeric mode
      {U"\x1b[4h", {ext(82)}},                 // st's Insert, likewise
      {U"\x1b[1;5P", {ext(94)}},               // Ctrl+F1: with parameters, P stays F1
      {U"\x1bOp", {ch('0')}},                  // keypad in application mode
      {U"\x1bOt", {ch('4')}},
      {U"\x1bOM", {ch(13)}},
      {U"\x1b[Axyz", {ext(72), ch('x'), ch('y'), ch('z')}},
      {U"\x1b[?1;2c", {}},                     // a terminal's reply is no key
      {U"\x1b[99~", {}},
      {U"\x1b[E", {}},                         // the keypad's 5 without Num Lock
  };
  for (const Case& c : cases) EXPECT_EQ(keys_of(c.typed), c.keys) << c.typed.size() << " characters";
}

// Esc and what arrives with it are Alt and the key that follows, which
// gives the PC's Alt key where it has one and nothing where it has none.
TEST(TerminalKeys, EscWithWhatArrivesTogetherIsAltWithThatKey) {
  const KeyEvent esc = ch(27);
  struct Case {
    std::u32string_view typed;
    std::vector<KeyEvent> keys;
  };
  const std::vector<Case> cases = {
      {U"\x1b", {esc}},
      {U"\x1b" "5", {ext(124)}},
      {U"\x1b" "1", {ext(120)}},
      {U"\x1bm", {ext(50)}},
      {U"\x1bQ", {ext(16)}},                      // Shift changes nothing with Alt
      {U"\x1b\x01", {ext(30)}},                   // Ctrl+Alt+A: Alt wins
      {U"\x1b\r", {ext(28)}},
      {U"\x1b\n", {ext(28)}},
      {U"\x1b\t", {ext(165)}},
      {U"\x1b\x7f", {ext(14)}},
      {U"\x1b\x1b", {ext(1)}},
      {U"\x1b;", {ext(39)}},
      {U"\x1b/", {ext(53)}},
      {U"\x1b ", {}},                              // no Alt key: nothing
      {U"\x1b!", {}},
      {U"\x1b\u00e9", {}},
      {U"\x1b\x1c", {ctrl_break}},                // Break still breaks
      {U"\x1b\x1b[A", {ext(152)}},                // rxvt's Alt+Up
      {U"\x1b\x1b[1;5D", {ext(115)}},             // Ctrl wins over Alt
      {U"\x1b\x1b[[B", {ext(105)}},               // Alt+F2 on the Linux console
      {U"\x1b\x1bOt", {}},                        // Alt with the keypad
      {U"\x1b\x1b[Z", {ext(165)}},
      {U"\x1b\x1b" "5", {ext(1), ch('5')}},
      {U"277\x1b" "5", {ch('2'), ch('7'), ch('7'), ext(124)}},
      {U"\x1bO", {ext(24)}},                       // cut short: Alt and the first character
      {U"\x1bOz", {ext(24), ch('z')}},             // no key's sequence
      {U"\x1b[", {ext(26)}},
      {U"\x1b[1;5", {ext(26), ch('1'), ch(';'), ch('5')}},
      {U"\x1b[\x1b[A", {ext(26), ext(72)}},
      {U"\x1b[\r", {ext(26), ch(13)}},
      {U"\x1b[[x", {ext(26), ch('['), ch('x')}},
      {U"\x1b[11111111111111111", {ext(26), ch('1'), ch('1'), ch('1'), ch('1'), ch('1'), ch('1'), ch('1'), ch('1'),
                                    ch('1'), ch('1'), ch('1'), ch('1'), ch('1'), ch('1'), ch('1'), ch('1'),
                                    ch('1')}},                               // no key's sequence is this long
  };
  for (const Case& c : cases) EXPECT_EQ(keys_of(c.typed), c.keys) << c.typed.size() << " characters";
}

// Pieces of what was typed arrive at the given milliseconds; keys are
// taken after each piece and once more at the end. Esc and a character
// arriving within the Alt window are Alt and that key; a sequence cut
// between reads is put together.
TEST(TerminalKeys, ArrivalTimesTellAltFromEscAndJoinCutSequences) {
  const KeyEvent esc = ch(27);
  struct Piece {
    int at_ms;
    std::u32string_view typed;
  };
  struct Case {
    std::vector<Piece> pieces;
    int taken_ms;
    std::vector<KeyEvent> keys;
  };
  const std::vector<Case> cases = {
      {{{0, U"\x1b"}}, 24, {}},                               // Esc waits for a partner
      {{{0, U"\x1b"}}, 25, {esc}},                            // then it is the Esc key
      {{{0, U"\x1b"}, {20, U"5"}}, 20, {ext(124)}},           // together: Alt+5
      {{{0, U"\x1b"}, {25, U"5"}}, 25, {esc, ch('5')}},       // apart: Esc, then 5
      {{{0, U"\x1b"}, {100, U"5"}}, 100, {esc, ch('5')}},
      {{{0, U"\x1b"}, {20, U"\x1b"}}, 44, {}},                // Esc Esc waits for a sequence to follow
      {{{0, U"\x1b"}, {20, U"\x1b"}}, 45, {ext(1)}},
      {{{0, U"\x1b"}, {20, U"\x1b"}, {40, U"[A"}}, 40, {ext(152)}},
      {{{0, U"\x1b"}, {20, U"["}}, 119, {}},                  // a started sequence waits longer
      {{{0, U"\x1b"}, {20, U"[A"}}, 20, {ext(72)}},
      {{{0, U"\x1b["}, {60, U"1;"}, {120, U"5D"}}, 120, {ext(115)}},  // the wait starts anew with each piece
      {{{0, U"\x1b["}, {99, U"A"}}, 99, {ext(72)}},
      {{{0, U"\x1b[1"}, {150, U"~"}}, 150, {ext(26), ch('1'), ch('~')}},
      {{{0, U"\x1b"}, {60, U"[A"}}, 60, {esc, ch('['), ch('A')}},
      {{{0, U"\x1bO"}, {30, U"t"}}, 30, {ch('4')}},
      {{{0, U"ab\x1b"}, {30, U"\x1b"}}, 30, {ch('a'), ch('b'), esc}},
      {{{0, U"ab\x1b"}, {30, U"\x1b"}}, 55, {ch('a'), ch('b'), esc, esc}},
      {{{0, U"1\x1b"}, {10, U"1\x1b"}, {50, U"5"}}, 50, {ch('1'), ext(120), esc, ch('5')}},
  };
  for (const Case& c : cases) {
    platform::KeyDecoder decoder;
    const auto start = platform::KeyDecoder::Clock::time_point{} + std::chrono::hours(1);
    const auto at = [&](int ms) { return start + std::chrono::milliseconds(ms); };
    std::vector<KeyEvent> keys;
    const auto take = [&](int ms) {
      for (const KeyEvent& key : decoder.take_keys(at(ms))) keys.push_back(key);
    };
    for (const Piece& piece : c.pieces) {
      decoder.add(piece.typed, at(piece.at_ms));
      take(piece.at_ms);
    }
    take(c.taken_ms);
    EXPECT_EQ(keys, c.keys) << c.pieces.size() << " pieces, the first " << c.pieces.front().typed.size()
                            << " characters long, taken at " << c.taken_ms << " ms";
  }
}

// An idle step must end when an unfinished sequence's wait is over, so that
// a lone Esc is delivered on time.
TEST(TerminalKeys, AnUnfinishedSequenceTellsWhenItIsDecided) {
  platform::KeyDecoder decoder;
  const auto start = platform::KeyDecoder::Clock::time_point{} + std::chrono::hours(1);
  EXPECT_FALSE(decoder.decision_due());
  decoder.add(U"a\x1b", start);
  EXPECT_EQ(decoder.take_keys(start), std::vector<KeyEvent>{ch('a')});
  EXPECT_EQ(decoder.decision_due(), start + platform::KeyDecoder::alt_window);
  decoder.add(U"[", start + std::chrono::milliseconds(10));
  EXPECT_EQ(decoder.decision_due(), start + std::chrono::milliseconds(10) + platform::KeyDecoder::sequence_wait);
  decoder.add(U";", start + std::chrono::milliseconds(40));
  EXPECT_EQ(decoder.decision_due(), start + std::chrono::milliseconds(40) + platform::KeyDecoder::sequence_wait);
  decoder.add(U"3A", start + std::chrono::milliseconds(50));
  EXPECT_EQ(decoder.take_keys(start + std::chrono::milliseconds(50)), std::vector<KeyEvent>{ext(152)});
  EXPECT_FALSE(decoder.decision_due());
}

}  // namespace
