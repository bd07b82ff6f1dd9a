#include "platform/terminal/terminal_keys.h"

#include "console/cp437.h"
#include "console/pc_alt_keys.h"

namespace platform {

using console::KeyEvent;

PcKey pc_key::function(int number) {
  const auto n = std::uint8_t(number - 1);
  if (number <= 10) return {std::uint8_t(59 + n), std::uint8_t(84 + n), std::uint8_t(94 + n), std::uint8_t(104 + n)};
  const auto m = std::uint8_t(number - 11);
  return {std::uint8_t(133 + m), std::uint8_t(135 + m), std::uint8_t(137 + m), std::uint8_t(139 + m)};
}

KeyEvent with_modifier(PcKey key, int modifier) {
  const int held = modifier > 1 ? modifier - 1 : 0;
  const bool shift = held & 1, alt = held & 2, ctrl = held & 4;
  if (ctrl) return KeyEvent::extended(key.ctrl);
  if (alt) return KeyEvent::extended(key.alt);
  if (shift) return KeyEvent::extended(key.shift);
  return KeyEvent::extended(key.plain);
}

namespace {
constexpr char32_t ctrl_space = 0, backspace = 8, tab = 9, line_feed = 10, enter = 13, esc = 27,
                   ctrl_backslash = 28, del = 127;
constexpr KeyEvent ctrl_break{KeyEvent::Kind::ctrl_break, 0};
}  // namespace

std::optional<KeyEvent> key_from_character(char32_t character) {
  if (character == ctrl_space) return KeyEvent::character(' ');
  if (character == line_feed) return KeyEvent::character(std::uint8_t(enter));
  if (character == ctrl_backslash) return ctrl_break;
  if (character == del) return KeyEvent::character(std::uint8_t(backspace));
  if (character < del) return KeyEvent::character(std::uint8_t(character));
  if (const auto pc = console::cp437_from_unicode(character)) return KeyEvent::character(*pc);
  return std::nullopt;
}

std::optional<KeyEvent> alt_key_from_character(char32_t character) {
  switch (character) {
    case enter: case line_feed: return KeyEvent::extended(28);
    case tab: return KeyEvent::extended(165);
    case backspace: case del: return KeyEvent::extended(14);
    case esc: return KeyEvent::extended(1);
    case ctrl_backslash: return ctrl_break;
    default: break;
  }
  // Alt wins over Ctrl and Shift, as the PC's keyboard handler checks it first.
  if (character >= 1 && character <= 26) character += U'a' - 1;
  if (character >= U'A' && character <= U'Z') character += U'a' - U'A';
  if (const auto code = console::alt_scan_code(character)) return KeyEvent::extended(*code);
  return std::nullopt;
}

}  // namespace platform
