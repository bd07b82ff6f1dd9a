#pragma once

#include <cstdint>
#include <optional>

#include "console/types.h"

namespace platform {

// A PC key without a character: its scan code alone and with Shift, Ctrl or
// Alt held (Shift does not change these keys on a PC).
struct PcKey {
  std::uint8_t plain;
  std::uint8_t shift;
  std::uint8_t ctrl;
  std::uint8_t alt;
};

namespace pc_key {
inline constexpr PcKey up{72, 72, 141, 152};
inline constexpr PcKey down{80, 80, 145, 160};
inline constexpr PcKey left{75, 75, 115, 155};
inline constexpr PcKey right{77, 77, 116, 157};
inline constexpr PcKey home{71, 71, 119, 151};
inline constexpr PcKey end{79, 79, 117, 159};
inline constexpr PcKey page_up{73, 73, 132, 153};
inline constexpr PcKey page_down{81, 81, 118, 161};
inline constexpr PcKey insert{82, 82, 146, 162};
inline constexpr PcKey del{83, 83, 147, 163};
// F1 to F12.
PcKey function(int number);
}  // namespace pc_key

// The key as typed with the modifiers of an xterm-style modifier number
// (2 Shift, 3 Alt, 5 Ctrl, ... : 1 plus a bit each for Shift, Alt, Ctrl).
console::KeyEvent with_modifier(PcKey key, int modifier);

// A typed character (Esc and escape sequences aside) as a PC key: control
// characters keep their codes, except that a line feed (the keypad's Enter
// in numeric mode, Ctrl+J) is Enter, Ctrl+Space (a terminal's NUL) is a
// space as on a PC, Ctrl+\ is Ctrl+Break and Delete (127) is Backspace;
// characters outside the PC set are dropped.
std::optional<console::KeyEvent> key_from_character(char32_t character);

// Alt with a typed character, which a terminal sends as Esc and that
// character: Enter, Tab, Backspace and Esc give their Alt keys, a letter (in
// either case, or with Ctrl) and the main block's other keys give their Alt
// scan codes, and Ctrl+\ is still Ctrl+Break. Alt with anything else gives
// no key, as on a PC.
std::optional<console::KeyEvent> alt_key_from_character(char32_t character);

}  // namespace platform
