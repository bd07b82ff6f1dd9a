#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "console/types.h"

namespace console {

// A PC key by the name key scripts and --help give it, and what it types
// alone and with Shift, Ctrl or Alt held (the PC's keyboard handler checks
// Alt first, then Ctrl, then Shift): a character, an extended key's scan
// code, a request (Break, Num Lock), or nothing.
struct PcKey {
  std::string_view name;
  std::optional<KeyEvent> plain, shift, ctrl, alt;
};

// The one table of named keys that every host reads: the window's and the
// terminal's keyboards, key scripts and --help. A new key is a new row.
namespace pc_keys {

constexpr KeyEvent typed(std::uint8_t c) { return {KeyEvent::Kind::character, c}; }
constexpr KeyEvent scan(std::uint8_t code) { return {KeyEvent::Kind::extended, code}; }
// Keys without a character, whose Shift gives the plain key.
constexpr PcKey grey(std::string_view name, std::uint8_t plain, std::uint8_t ctrl, std::uint8_t alt) {
  return {name, scan(plain), scan(plain), scan(ctrl), scan(alt)};
}

inline constexpr PcKey enter{"Enter", typed(13), typed(13), typed(10), scan(28)};
inline constexpr PcKey esc{"Esc", typed(27), typed(27), typed(27), scan(1)};
inline constexpr PcKey backspace{"Backspace", typed(8), typed(8), typed(127), scan(14)};
inline constexpr PcKey tab{"Tab", typed(9), scan(15), scan(148), scan(165)};
inline constexpr PcKey space{"Space", typed(32), typed(32), typed(32), std::nullopt};
inline constexpr PcKey up = grey("Up", 72, 141, 152);
inline constexpr PcKey down = grey("Down", 80, 145, 160);
inline constexpr PcKey left = grey("Left", 75, 115, 155);
inline constexpr PcKey right = grey("Right", 77, 116, 157);
inline constexpr PcKey home = grey("Home", 71, 119, 151);
inline constexpr PcKey end = grey("End", 79, 117, 159);
inline constexpr PcKey page_up = grey("PgUp", 73, 132, 153);
inline constexpr PcKey page_down = grey("PgDn", 81, 118, 161);
inline constexpr PcKey insert = grey("Insert", 82, 146, 162);
inline constexpr PcKey del = grey("Delete", 83, 147, 163);
inline constexpr PcKey function_keys[] = {
    {"F1", scan(59), scan(84), scan(94), scan(104)},     {"F2", scan(60), scan(85), scan(95), scan(105)},
    {"F3", scan(61), scan(86), scan(96), scan(106)},     {"F4", scan(62), scan(87), scan(97), scan(107)},
    {"F5", scan(63), scan(88), scan(98), scan(108)},     {"F6", scan(64), scan(89), scan(99), scan(109)},
    {"F7", scan(65), scan(90), scan(100), scan(110)},    {"F8", scan(66), scan(91), scan(101), scan(111)},
    {"F9", scan(67), scan(92), scan(102), scan(112)},    {"F10", scan(68), scan(93), scan(103), scan(113)},
    {"F11", scan(133), scan(135), scan(137), scan(139)}, {"F12", scan(134), scan(136), scan(138), scan(140)},
};
// Break and Num Lock type nothing: with Ctrl they are the console's requests.
inline constexpr PcKey break_key{"Break", std::nullopt, std::nullopt, KeyEvent{KeyEvent::Kind::ctrl_break, 0},
                                 std::nullopt};
inline constexpr PcKey num_lock{"NumLock", std::nullopt, std::nullopt, KeyEvent{KeyEvent::Kind::ctrl_numlock, 0},
                                std::nullopt};
// Of the letters only C is named, for the break that Ctrl+C gives.
inline constexpr PcKey letter_c{"C", std::nullopt, std::nullopt, typed(3), std::nullopt};

}  // namespace pc_keys

// Every named key, the function keys in order.
std::span<const PcKey> named_pc_keys();

// The key a name stands for, as a key script writes it: a row's name, after
// "Shift+", "Ctrl+" or "Alt+" for the key with that modifier ("Ctrl+Left",
// "Alt+F4", "Ctrl+C"), in either case. None for a name without a key.
std::optional<KeyEvent> named_key(std::string_view name);

// The keys' names as --help lists them for a key script.
std::string key_names_text();

}  // namespace console
