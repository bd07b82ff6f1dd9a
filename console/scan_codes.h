/*
 * Names the PC scan codes for keys without a character that code refers to by name; the values are
 * the same as those in the pc_keys rows, such as Home 71 and Ctrl+Left 115.
 */
#pragma once

#include <cstdint>

namespace console::scan {

// PC scan codes of the keys without a character.
inline constexpr std::uint8_t ctrl_break = 0;
// F1 to F10 run consecutively from 59 to 68; F11 and F12 lie outside that run.
inline constexpr std::uint8_t f1 = 59;
inline constexpr std::uint8_t f10 = 68;
inline constexpr std::uint8_t home = 71;
inline constexpr std::uint8_t page_up = 73;
inline constexpr std::uint8_t left = 75;
inline constexpr std::uint8_t right = 77;
inline constexpr std::uint8_t end = 79;
inline constexpr std::uint8_t page_down = 81;
inline constexpr std::uint8_t insert = 82;
inline constexpr std::uint8_t del = 83;
inline constexpr std::uint8_t ctrl_left = 115;
inline constexpr std::uint8_t ctrl_right = 116;
inline constexpr std::uint8_t ctrl_end = 117;
inline constexpr std::uint8_t f11 = 133;
inline constexpr std::uint8_t f12 = 134;

}  // namespace console::scan
