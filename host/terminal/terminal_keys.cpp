/*
 * Maps terminal input onto PC keyboard codes: a function key number to its four extended codes, an
 * xterm modifier parameter to one of them, and one typed character to the PC character it stands
 * for.
 */
#include "host/terminal/terminal_keys.h"

#include "host/cp437.h"

namespace host {

using console::KeyEvent;

PcKey pc_key::function(int number) {
  // F1 to F10 take runs of ten from 59, 84, 94 and 104, F11 and F12 pairs from 133, 135, 137 and
  // 139: F3 gives 61, 86, 96, 106 and F12 gives 134, 136, 138, 140.
  const auto n = std::uint8_t(number - 1);
  if (number <= 10) return {std::uint8_t(59 + n), std::uint8_t(84 + n), std::uint8_t(94 + n), std::uint8_t(104 + n)};
  const auto m = std::uint8_t(number - 11);
  return {std::uint8_t(133 + m), std::uint8_t(135 + m), std::uint8_t(137 + m), std::uint8_t(139 + m)};
}

KeyEvent with_modifier(PcKey key, int modifier) {
  // The parameter is one more than a mask of Shift 1, Alt 2 and Ctrl 4: 5 leaves 4, Ctrl; Ctrl
  // wins over Alt, and Alt over Shift.
  const int held = modifier > 1 ? modifier - 1 : 0;
  const bool shift = held & 1, alt = held & 2, ctrl = held & 4;
  if (ctrl) return KeyEvent::extended(key.ctrl);
  if (alt) return KeyEvent::extended(key.alt);
  if (shift) return KeyEvent::extended(key.shift);
  return KeyEvent::extended(key.plain);
}

std::optional<KeyEvent> key_from_character(char32_t character) {
  constexpr char32_t ctrl_space = 0, ctrl_backslash = 28, del = 127;
  if (character == ctrl_space) return KeyEvent::character(' ');
  if (character == ctrl_backslash) return KeyEvent{KeyEvent::Kind::ctrl_break, 0};
  // DEL arrives as 8, the backspace character; above 127, code page 437 decides, and a character
  // it lacks gives no key.
  if (character == del) return KeyEvent::character(8);
  if (character < del) return KeyEvent::character(std::uint8_t(character));
  if (const auto pc = cp437_from_unicode(character)) return KeyEvent::character(*pc);
  return std::nullopt;
}

}  // namespace host
