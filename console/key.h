#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "console/scan_codes.h"

namespace console {

// One key as a program reads it: a PC character (Enter 13, Esc 27, ...) or,
// for a key without one, its scan code. Its key text is that character, or
// code 0 followed by the scan code.
class Key {
 public:
  static constexpr Key character(char c) { return Key(false, static_cast<std::uint8_t>(c)); }
  static constexpr Key extended(std::uint8_t scan_code) { return Key(true, scan_code); }
  // The key a key text stands for; none for the empty text. A lone code 0
  // is the character 0.
  static std::optional<Key> from_text(std::string_view text) {
    if (text.empty()) return std::nullopt;
    if (text.size() >= 2 && text[0] == '\0') return extended(static_cast<std::uint8_t>(text[1]));
    return character(text[0]);
  }

  constexpr bool is_character() const { return !extended_; }
  constexpr char as_character() const { return static_cast<char>(code_); }
  constexpr std::uint8_t scan_code() const { return code_; }

  std::string text() const {
    if (!extended_) return std::string(1, as_character());
    return std::string{'\0', static_cast<char>(code_)};
  }
  // Whether a key text, as poll_key or wait_key give it, is this key.
  bool is_text_of(std::string_view key_text) const { return key_text == text(); }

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
