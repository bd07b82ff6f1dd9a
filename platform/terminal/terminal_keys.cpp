/*
 * Turns what a terminal sends into PC key events. Plain characters keep their codes or map through
 * CP437, Esc followed by a character becomes an Alt key, and an xterm modifier number picks a
 * PcKey's ctrl, alt, shift or plain variant.
 */
#include "platform/terminal/terminal_keys.h"

#include "console/cp437.h"
#include "console/pc_alt_keys.h"

namespace platform {

using console::KeyEvent;

const PcKey& pc_key::function(int number) { return console::pc_keys::function_keys[number - 1]; }

// Every key with a modifier number has all four codes.
KeyEvent with_modifier(const PcKey& key, int modifier) {
  // Modifier 6 gives held 5, which sets Shift (1) and Ctrl (4); Ctrl is tested first, so the
  // result is key.ctrl. Modifier 0 or 1 gives plain.
  const int held = modifier > 1 ? modifier - 1 : 0;
  const bool shift = held & 1, alt = held & 2, ctrl = held & 4;
  if (ctrl) return *key.ctrl;
  if (alt) return *key.alt;
  if (shift) return *key.shift;
  return *key.plain;
}

namespace {
constexpr char32_t ctrl_space = 0, backspace = 8, tab = 9, line_feed = 10, enter = 13, esc = 27,
                   ctrl_backslash = 28, del = 127;
constexpr KeyEvent ctrl_break{KeyEvent::Kind::ctrl_break, 0};
}  // namespace

std::optional<KeyEvent> key_from_character(char32_t character) {
  // These remappings must come before the general case below, because every character they catch
  // is under 127.
  if (character == ctrl_space) return KeyEvent::character(' ');
  if (character == line_feed) return KeyEvent::character(std::uint8_t(enter));
  if (character == ctrl_backslash) return ctrl_break;
  if (character == del) return KeyEvent::character(std::uint8_t(backspace));
  if (character < del) return KeyEvent::character(std::uint8_t(character));
  // At 128 and above only a CP437 equivalent gives a key; anything else is dropped.
  if (const auto pc = console::cp437_from_unicode(character)) return KeyEvent::character(*pc);
  return std::nullopt;
}

std::optional<KeyEvent> alt_key_from_character(char32_t character) {
  // Enter, Tab and Backspace have codes 13, 9 and 8, which lie inside the Ctrl+letter range folded
  // below, so they are caught here first.
  switch (character) {
    case enter: case line_feed: return console::pc_keys::enter.alt;
    case tab: return console::pc_keys::tab.alt;
    case backspace: case del: return console::pc_keys::backspace.alt;
    case esc: return console::pc_keys::esc.alt;
    case ctrl_backslash: return ctrl_break;
    default: break;
  }
  // Alt wins over Ctrl and Shift, as the PC's keyboard handler checks it first.
  if (character >= 1 && character <= 26) character += U'a' - 1;
  // Case is folded so that both cases give one scan code: 'Q' (81) becomes 'q' (113), and Ctrl+Q
  // (17) reaches 'q' through the line above.
  if (character >= U'A' && character <= U'Z') character += U'a' - U'A';
  if (const auto code = console::alt_scan_code(character)) return KeyEvent::extended(*code);
  return std::nullopt;
}

}  // namespace platform
