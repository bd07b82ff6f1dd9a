#include "host/terminal/terminal_keys.h"

#include <array>
#include <curses.h>

#include "host/cp437.h"

namespace host {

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

std::span<const ExtensionKey> extension_keys() {
  static constexpr std::array<ExtensionKey, 10> keys{{
      {"kUP", pc_key::up},
      {"kDN", pc_key::down},
      {"kLFT", pc_key::left},
      {"kRIT", pc_key::right},
      {"kHOM", pc_key::home},
      {"kEND", pc_key::end},
      {"kPRV", pc_key::page_up},
      {"kNXT", pc_key::page_down},
      {"kIC", pc_key::insert},
      {"kDC", pc_key::del},
  }};
  return keys;
}

CursesKeyCodes::CursesKeyCodes() {
  const auto plain = [this](int code, PcKey key) { add(code, KeyEvent::extended(key.plain)); };
  const auto shifted = [this](int code, PcKey key) { add(code, KeyEvent::extended(key.shift)); };
  plain(KEY_UP, pc_key::up);
  plain(KEY_DOWN, pc_key::down);
  plain(KEY_LEFT, pc_key::left);
  plain(KEY_RIGHT, pc_key::right);
  plain(KEY_HOME, pc_key::home);
  plain(KEY_END, pc_key::end);
  plain(KEY_PPAGE, pc_key::page_up);
  plain(KEY_NPAGE, pc_key::page_down);
  plain(KEY_IC, pc_key::insert);
  plain(KEY_DC, pc_key::del);
  // The keypad's corners when the terminal reports them apart.
  plain(KEY_A1, pc_key::home);
  plain(KEY_A3, pc_key::page_up);
  plain(KEY_C1, pc_key::end);
  plain(KEY_C3, pc_key::page_down);
  shifted(KEY_SR, pc_key::up);
  shifted(KEY_SF, pc_key::down);
  shifted(KEY_SLEFT, pc_key::left);
  shifted(KEY_SRIGHT, pc_key::right);
  shifted(KEY_SHOME, pc_key::home);
  shifted(KEY_SEND, pc_key::end);
  shifted(KEY_SPREVIOUS, pc_key::page_up);
  shifted(KEY_SNEXT, pc_key::page_down);
  shifted(KEY_SIC, pc_key::insert);
  shifted(KEY_SDC, pc_key::del);
  // F13 to F24 are Shift with F1 to F12, F25 to F36 Ctrl with them, as
  // terminals number them.
  for (int n = 1; n <= 12; ++n) {
    const PcKey key = pc_key::function(n);
    add(KEY_F(n), KeyEvent::extended(key.plain));
    add(KEY_F(n + 12), KeyEvent::extended(key.shift));
    add(KEY_F(n + 24), KeyEvent::extended(key.ctrl));
  }
  add(KEY_BTAB, KeyEvent::extended(15));
  add(KEY_BACKSPACE, KeyEvent::character(8));
  add(KEY_ENTER, KeyEvent::character(13));
}

void CursesKeyCodes::add(int code, KeyEvent key) { keys_[code] = key; }

std::optional<KeyEvent> CursesKeyCodes::key(int code) const {
  const auto found = keys_.find(code);
  if (found == keys_.end()) return std::nullopt;
  return found->second;
}

std::optional<KeyEvent> key_from_character(char32_t character) {
  constexpr char32_t ctrl_at = 0, ctrl_backslash = 28, del = 127;
  if (character == ctrl_at) return KeyEvent::extended(3);
  if (character == ctrl_backslash) return KeyEvent{KeyEvent::Kind::ctrl_break, 0};
  if (character == del) return KeyEvent::character(8);
  if (character < del) return KeyEvent::character(std::uint8_t(character));
  if (const auto pc = cp437_from_unicode(character)) return KeyEvent::character(*pc);
  return std::nullopt;
}

}  // namespace host
