#pragma once

#include <cstdint>
#include <string>
#include <variant>

namespace console {

// What happens after a print: nothing, a line end, or a move to the next
// 14-column print zone.
enum class Ending { none, line_end, next_zone };

enum class ScreenMode { text, chart };

// The text cursor is shown only while a line is being entered.
enum class TextCursor { hidden, underline, lower_half };

// A number together with the kind it is printed as.
using Number = std::variant<std::int16_t, std::int32_t, float, double>;

// One key as the host reports it, before the console makes it the Key a
// program reads or acts on it itself.
struct KeyEvent {
  enum class Kind {
    character,     // code is the PC character (Enter 13, Esc 27, Ctrl+A 1, ...)
    extended,      // code is the PC scan code of a key without a character
    ctrl_break,
    ctrl_numlock,
    terminate,     // the host wants the program to end as by a break
  };
  Kind kind = Kind::character;
  std::uint8_t code = 0;

  static KeyEvent character(std::uint8_t c) { return {Kind::character, c}; }
  static KeyEvent extended(std::uint8_t scan) { return {Kind::extended, scan}; }
  friend bool operator==(const KeyEvent&, const KeyEvent&) = default;
};

// Hundredths of a second since midnight: 0 to 8,639,999 within a day, and
// hundredths_per_day for the coming midnight.
using DayHundredth = std::int32_t;
inline constexpr DayHundredth hundredths_per_day = 8'640'000;
inline constexpr double seconds_per_day = 86400.0;

// The host clock's reading: calendar date and time of day in hundredths.
struct DateTime {
  int year = 1980;
  int month = 1;
  int day = 1;
  int hour = 0;
  int minute = 0;
  int second = 0;
  int hundredth = 0;
};

}  // namespace console
