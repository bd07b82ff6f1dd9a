#include "platform/window/window_keys.h"

#include <cstdint>
#include <string_view>
#include <utility>

#include "console/cp437.h"
#include "console/pc_alt_keys.h"
#include "console/pc_keys.h"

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
std::optional<KeyEvent> pick(const console::PcKey& key, const Modifiers& held) {
  if (held.alt) return key.alt;
  if (held.ctrl) return key.ctrl;
  if (held.shift) return key.shift;
  return key.plain;
}

namespace pc = console::pc_keys;

constexpr std::pair<SDL_Scancode, const console::PcKey*> function_and_cursor_keys[] = {
    {SDL_SCANCODE_F1, &pc::function_keys[0]},   {SDL_SCANCODE_F2, &pc::function_keys[1]},
    {SDL_SCANCODE_F3, &pc::function_keys[2]},   {SDL_SCANCODE_F4, &pc::function_keys[3]},
    {SDL_SCANCODE_F5, &pc::function_keys[4]},   {SDL_SCANCODE_F6, &pc::function_keys[5]},
    {SDL_SCANCODE_F7, &pc::function_keys[6]},   {SDL_SCANCODE_F8, &pc::function_keys[7]},
    {SDL_SCANCODE_F9, &pc::function_keys[8]},   {SDL_SCANCODE_F10, &pc::function_keys[9]},
    {SDL_SCANCODE_F11, &pc::function_keys[10]}, {SDL_SCANCODE_F12, &pc::function_keys[11]},
    {SDL_SCANCODE_HOME, &pc::home},             {SDL_SCANCODE_UP, &pc::up},
    {SDL_SCANCODE_PAGEUP, &pc::page_up},        {SDL_SCANCODE_LEFT, &pc::left},
    {SDL_SCANCODE_RIGHT, &pc::right},           {SDL_SCANCODE_END, &pc::end},
    {SDL_SCANCODE_DOWN, &pc::down},             {SDL_SCANCODE_PAGEDOWN, &pc::page_down},
    {SDL_SCANCODE_INSERT, &pc::insert},         {SDL_SCANCODE_DELETE, &pc::del},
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

// The keypad's Enter is Enter, but for its own Alt code.
constexpr console::PcKey keypad_enter{"Enter", pc::enter.plain, pc::enter.shift, pc::enter.ctrl, scan(166)};

// Keys whose character is a control code, which arrives as no text input.
constexpr std::pair<SDL_Keycode, const console::PcKey*> control_character_keys[] = {
    {SDLK_RETURN, &pc::enter}, {SDLK_KP_ENTER, &keypad_enter}, {SDLK_ESCAPE, &pc::esc},
    {SDLK_BACKSPACE, &pc::backspace}, {SDLK_TAB, &pc::tab},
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
  if (const auto pc_key = look_up(function_and_cursor_keys, key)) return pick(**pc_key, held);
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
  if (const auto pc_key = look_up(control_character_keys, key.sym)) return pick(**pc_key, held);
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
