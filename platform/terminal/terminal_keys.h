#pragma once

#include <cstdint>
#include <optional>

#include "console/pc_keys.h"
#include "console/types.h"

namespace platform {

using console::PcKey;

// The keys that escape sequences name, from the console's one table.
namespace pc_key {
inline constexpr const PcKey& up = console::pc_keys::up;
inline constexpr const PcKey& down = console::pc_keys::down;
inline constexpr const PcKey& left = console::pc_keys::left;
inline constexpr const PcKey& right = console::pc_keys::right;
inline constexpr const PcKey& home = console::pc_keys::home;
inline constexpr const PcKey& end = console::pc_keys::end;
inline constexpr const PcKey& page_up = console::pc_keys::page_up;
inline constexpr const PcKey& page_down = console::pc_keys::page_down;
inline constexpr const PcKey& insert = console::pc_keys::insert;
inline constexpr const PcKey& del = console::pc_keys::del;
// F1 to F12.
const PcKey& function(int number);
}  // namespace pc_key

// The key as typed with the modifiers of an xterm-style modifier number
// (2 Shift, 3 Alt, 5 Ctrl, ... : 1 plus a bit each for Shift, Alt, Ctrl).
console::KeyEvent with_modifier(const PcKey& key, int modifier);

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
