#include "platform/window/window_keys.h"

#include <cstdint>
#include <string_view>
#include <utility>

#include "console/cp437.h"
#include "console/pc_alt_keys.h"

namespace platform {

namespace {

using console::KeyEvent;

struct Modifiers {
  bool shift = false;
  bool ctrl = false;
  // Only the left Alt key: the right one is AltGr on many layouts, where it
  // types characters such as @ and \ that a file name may need.
  bool alt = false;
  bool num_lock = false;
};

Modifiers modifiers_of(std::uint16_t mod) {
  return {(mod & KMOD_SHIFT) != 0, (mod & KMOD_CTRL) != 0, (mod & KMOD_LALT) != 0, (mod & KMOD_NUM) != 0};
}

// What a key gives alone and with Shift, Ctrl or Alt (Alt first, then Ctrl,
// then Shift, as the PC's keyboard handler checks them).
struct Variants {
  KeyEvent plain, shift, ctrl, alt;
};

KeyEvent pick(const Variants& variants, const Modifiers& held) {
  if (held.alt) return variants.alt;
  if (held.ctrl) return variants.ctrl;
  if (held.shift) return variants.shift;
  return variants.plain;
}

constexpr Variants extended(std::uint8_t plain, std::uint8_t shift, std::uint8_t ctrl, std::uint8_t alt) {
  return {{KeyEvent::Kind::extended, plain},
          {KeyEvent::Kind::extended, shift},
          {KeyEvent::Kind::extended, ctrl},
          {KeyEvent::Kind::extended, alt}};
}

constexpr std::pair<SDL_Scancode, Variants> function_and_cursor_keys[] = {
    {SDL_SCANCODE_F1, extended(59, 84, 94, 104)},     {SDL_SCANCODE_F2, extended(60, 85, 95, 105)},
    {SDL_SCANCODE_F3, extended(61, 86, 96, 106)},     {SDL_SCANCODE_F4, extended(62, 87, 97, 107)},
    {SDL_SCANCODE_F5, extended(63, 88, 98, 108)},     {SDL_SCANCODE_F6, extended(64, 89, 99, 109)},
    {SDL_SCANCODE_F7, extended(65, 90, 100, 110)},    {SDL_SCANCODE_F8, extended(66, 91, 101, 111)},
    {SDL_SCANCODE_F9, extended(67, 92, 102, 112)},    {SDL_SCANCODE_F10, extended(68, 93, 103, 113)},
    {SDL_SCANCODE_F11, extended(133, 135, 137, 139)}, {SDL_SCANCODE_F12, extended(134, 136, 138, 140)},
    {SDL_SCANCODE_HOME, extended(71, 71, 119, 151)},  {SDL_SCANCODE_UP, extended(72, 72, 141, 152)},
    {SDL_SCANCODE_PAGEUP, extended(73, 73, 132, 153)}, {SDL_SCANCODE_LEFT, extended(75, 75, 115, 155)},
    {SDL_SCANCODE_RIGHT, extended(77, 77, 116, 157)}, {SDL_SCANCODE_END, extended(79, 79, 117, 159)},
    {SDL_SCANCODE_DOWN, extended(80, 80, 145, 160)},  {SDL_SCANCODE_PAGEDOWN, extended(81, 81, 118, 161)},
    {SDL_SCANCODE_INSERT, extended(82, 82, 146, 162)}, {SDL_SCANCODE_DELETE, extended(83, 83, 147, 163)},
};

// With Num Lock off the keypad is a second set of cursor keys (without the
// Alt codes, which belong to the grey keys).
constexpr std::pair<SDL_Scancode, SDL_Scancode> keypad_cursor_keys[] = {
    {SDL_SCANCODE_KP_7, SDL_SCANCODE_HOME},   {SDL_SCANCODE_KP_8, SDL_SCANCODE_UP},
    {SDL_SCANCODE_KP_9, SDL_SCANCODE_PAGEUP}, {SDL_SCANCODE_KP_4, SDL_SCANCODE_LEFT},
    {SDL_SCANCODE_KP_6, SDL_SCANCODE_RIGHT},  {SDL_SCANCODE_KP_1, SDL_SCANCODE_END},
    {SDL_SCANCODE_KP_2, SDL_SCANCODE_DOWN},   {SDL_SCANCODE_KP_3, SDL_SCANCODE_PAGEDOWN},
    {SDL_SCANCODE_KP_0, SDL_SCANCODE_INSERT}, {SDL_SCANCODE_KP_PERIOD, SDL_SCANCODE_DELETE},
};

constexpr KeyEvent character(std::uint8_t code) { return {KeyEvent::Kind::character, code}; }
constexpr KeyEvent scan(std::uint8_t code) { return {KeyEvent::Kind::extended, code}; }

// Keys whose character is a control code, which arrives as no text input.
constexpr std::pair<SDL_Keycode, Variants> control_character_keys[] = {
    {SDLK_RETURN, {character(13), character(13), character(10), scan(28)}},
    {SDLK_KP_ENTER, {character(13), character(13), character(10), scan(166)}},
    {SDLK_ESCAPE, {character(27), character(27), character(27), scan(1)}},
    {SDLK_BACKSPACE, {character(8), character(8), character(127), scan(14)}},
    {SDLK_TAB, {character(9), scan(15), scan(148), scan(165)}},
};

// Ctrl with a key other than a letter.
constexpr std::pair<SDL_Keycode, KeyEvent> ctrl_keys[] = {
    {SDLK_LEFTBRACKET, character(27)}, {SDLK_BACKSLASH, character(28)}, {SDLK_RIGHTBRACKET, character(29)},
    {SDLK_6, character(30)},           {SDLK_MINUS, character(31)},     {SDLK_SPACE, character(32)},
    {SDLK_2, scan(3)},
};

template <typename Key, typename Value, std::size_t n>
std::optional<Value> look_up(const std::pair<Key, Value> (&table)[n], Key key) {
  for (const auto& [candidate, value] : table) {
    if (candidate == key) return value;
  }
  return std::nullopt;
}

std::optional<KeyEvent> break_or_pause_key(SDL_Scancode key, const Modifiers& held) {
  // Break shares its key with Pause on a modern keyboard and with Scroll
  // Lock on the first PC keyboards; Pause alone is the keyboard's own
  // Ctrl+Num Lock.
  const bool break_key = key == SDL_SCANCODE_PAUSE || key == SDL_SCANCODE_SCROLLLOCK;
  if (held.ctrl && break_key) return KeyEvent{KeyEvent::Kind::ctrl_break, 0};
  if ((held.ctrl && key == SDL_SCANCODE_NUMLOCKCLEAR) || key == SDL_SCANCODE_PAUSE) {
    return KeyEvent{KeyEvent::Kind::ctrl_numlock, 0};
  }
  return std::nullopt;
}

std::optional<KeyEvent> cursor_or_function_key(SDL_Scancode key, const Modifiers& held) {
  if (!held.num_lock) {
    if (const auto cursor_key = look_up(keypad_cursor_keys, key)) {
      if (held.alt) return std::nullopt;
      key = *cursor_key;
    }
  }
  if (const auto variants = look_up(function_and_cursor_keys, key)) return pick(*variants, held);
  return std::nullopt;
}

std::optional<KeyEvent> combination(SDL_Keycode key, const Modifiers& held) {
  if (held.alt) {
    // SDL's codes for the keys of the main block are their characters.
    if (const auto code = console::alt_scan_code(char32_t(key))) return scan(*code);
    return std::nullopt;
  }
  if (key >= SDLK_a && key <= SDLK_z) return character(static_cast<std::uint8_t>(key - SDLK_a + 1));
  return look_up(ctrl_keys, key);
}

}  // namespace

std::optional<KeyEvent> key_event_for(const SDL_Keysym& key) {
  const Modifiers held = modifiers_of(key.mod);
  if (auto event = break_or_pause_key(key.scancode, held)) return event;
  if (auto event = cursor_or_function_key(key.scancode, held)) return event;
  if (const auto variants = look_up(control_character_keys, key.sym)) return pick(*variants, held);
  if (held.alt || held.ctrl) return combination(key.sym, held);
  return std::nullopt;
}

bool requests_screenshot(const SDL_Keysym& key) {
  return key.scancode == SDL_SCANCODE_PRINTSCREEN && (key.mod & (KMOD_CTRL | KMOD_ALT)) == 0;
}

void KeyDecoder::decode(const SDL_Event& event, std::deque<KeyEvent>& typed) {
  switch (event.type) {
    case SDL_KEYDOWN:
      decode_key_down(event.key, typed);
      break;
    case SDL_KEYUP:
      text_already_typed_ = false;
      break;
    case SDL_TEXTINPUT:
      if (!text_already_typed_) decode_text(event.text.text, typed);
      break;
    default:
      break;
  }
}

void KeyDecoder::decode_key_down(const SDL_KeyboardEvent& key, std::deque<KeyEvent>& typed) {
  const Modifiers held = modifiers_of(key.keysym.mod);
  // With Ctrl or Alt held a key never types its plain character.
  text_already_typed_ = held.ctrl || held.alt;
  const auto event = key_event_for(key.keysym);
  if (!event) return;
  text_already_typed_ = true;
  const bool request = event->kind == KeyEvent::Kind::ctrl_break || event->kind == KeyEvent::Kind::ctrl_numlock;
  // A held break or pause key acts once; other keys repeat as typed.
  if (request && key.repeat != 0) return;
  typed.push_back(*event);
}

// Each character the PC has becomes its PC character; others are dropped,
// as a PC keyboard could not have typed them.
void KeyDecoder::decode_text(const char* utf8, std::deque<KeyEvent>& typed) {
  const std::string_view text(utf8);
  std::size_t position = 0;
  while (position < text.size()) {
    const std::optional<char32_t> character = console::decode_utf8(text, position);
    if (!character) return;
    if (const auto code = console::cp437_from_unicode(*character)) typed.push_back(KeyEvent::character(*code));
  }
}

}  // namespace platform
