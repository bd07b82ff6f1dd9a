#pragma once

#include <cstdint>

#include "console/scan_codes.h"

namespace console {

// One key as a program reads it: a PC character (Enter 13, Esc 27, ...) or,
// for a key without one (an extended key), its scan code. A character and
// a scan code of the same number are different keys.
class Key {
 public:
  static constexpr Key character(char c) { return Key(false, static_cast<std::uint8_t>(c)); }
  static constexpr Key extended(std::uint8_t scan_code) { return Key(true, scan_code); }

  constexpr bool is_character() const { return !extended_; }
  constexpr char as_character() const { return static_cast<char>(code_); }
  constexpr std::uint8_t scan_code() const { return code_; }
  // The same key with a lower-case letter made a capital: a program that
  // takes letters in either case compares the capital.
  constexpr Key upper_case() const {
    if (extended_ || code_ < 'a' || code_ > 'z') return *this;
    return character(static_cast<char>(code_ - 'a' + 'A'));
  }

  friend constexpr bool operator==(Key, Key) = default;

 private:
  constexpr Key(bool extended, std::uint8_t code) : extended_(extended), code_(code) {}

  bool extended_;
  std::uint8_t code_;
};

// The keys the programs and the line editor answer by name.
namespace keys {

inline constexpr Key ctrl_c = Key::character(3);
inline constexpr Key backspace = Key::character(8);
inline constexpr Key tab = Key::character(9);
inline constexpr Key enter = Key::character(13);
inline constexpr Key esc = Key::character(27);
inline constexpr Key space = Key::character(' ');
// Ctrl+Break that no break watch has taken.
inline constexpr Key ctrl_break = Key::extended(scan::ctrl_break);
inline constexpr Key home = Key::extended(scan::home);
inline constexpr Key end = Key::extended(scan::end);
inline constexpr Key page_up = Key::extended(scan::page_up);
inline constexpr Key page_down = Key::extended(scan::page_down);
inline constexpr Key left = Key::extended(scan::left);
inline constexpr Key right = Key::extended(scan::right);
inline constexpr Key ctrl_left = Key::extended(scan::ctrl_left);
inline constexpr Key ctrl_right = Key::extended(scan::ctrl_right);
inline constexpr Key ctrl_end = Key::extended(scan::ctrl_end);
inline constexpr Key insert = Key::extended(scan::insert);
inline constexpr Key del = Key::extended(scan::del);

// F1 to F12, which the line editor passes over without a beep.
constexpr bool is_function_key(Key key) {
  const std::uint8_t code = key.scan_code();
  return !key.is_character() &&
         ((code >= scan::f1 && code <= scan::f10) || code == scan::f11 || code == scan::f12);
}

}  // namespace keys

}  // namespace console
