/*
 * Checks how SDL keyboard events become PC key events. `key_event_for` maps one keysym to one of
 * four results: a character code, an extended code, Ctrl+Break or Ctrl+Num Lock. It yields nothing
 * when the key is left to its text event or has no PC key. `requests_screenshot` picks out Print
 * Screen without Ctrl or Alt. `KeyDecoder` reads key-down, key-up and text-input events in turn
 * and appends the PC keys to a deque in typed order. It turns UTF-8 text into PC character codes
 * and drops the text of a key already taken as a combination. It also drops the repeat of a held
 * Ctrl+Break. The helpers build zeroed events that fill only the fields the mapping reads.
 */
#include "platform/window/window_keys.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <optional>
#include <string>

namespace {

using console::KeyEvent;
using platform::key_event_for;

// `mod` defaults to `KMOD_NONE`, which leaves Num Lock off. Keypad keys then map to cursor keys,
// unless a case passes `KMOD_NUM`.
SDL_Keysym keysym(SDL_Scancode scancode, SDL_Keycode sym, std::uint16_t mod = KMOD_NONE) {
  SDL_Keysym key{};
  key.scancode = scancode;
  key.sym = sym;
  key.mod = mod;
  return key;
}

// `character` gives an ordinary character code. `scan` gives an extended code, the kind the arrows
// and function keys produce.
KeyEvent character(std::uint8_t code) { return KeyEvent::character(code); }
KeyEvent scan(std::uint8_t code) { return KeyEvent::extended(code); }
// These two carry code 0. Equality compares the code as well as the kind.
constexpr KeyEvent ctrl_break{KeyEvent::Kind::ctrl_break, 0};
constexpr KeyEvent ctrl_numlock{KeyEvent::Kind::ctrl_numlock, 0};

// An `expected` of `nullopt` means `key_event_for` yields no event for that keysym.
struct KeyCase {
  const char* name;
  SDL_Keysym key;
  std::optional<KeyEvent> expected;
};

TEST(WindowKeys, KeyPressesBecomeThePcKeys) {
  // Worked rules from the rows below. Ctrl+letter gives the letter's place in the alphabet: A is 1
  // and Z is 26, with Shift making no difference. Alt+letter gives the letter key's extended code:
  // A is 30 and Q is 16, and Alt wins over Ctrl. F11 and F12 give 133 and 134 rather than
  // following F10's 68. Right Alt with a letter yields nothing, so the character comes from the
  // text event.
  const KeyCase cases[] = {
      {"Enter", keysym(SDL_SCANCODE_RETURN, SDLK_RETURN), character(13)},
      {"keypad Enter", keysym(SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, KMOD_NUM), character(13)},
      {"Esc", keysym(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE), character(27)},
      {"Backspace", keysym(SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE), character(8)},
      {"Tab", keysym(SDL_SCANCODE_TAB, SDLK_TAB), character(9)},
      {"Shift+Tab", keysym(SDL_SCANCODE_TAB, SDLK_TAB, KMOD_LSHIFT), scan(15)},
      {"Ctrl+Enter", keysym(SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LCTRL), character(10)},
      {"Ctrl+A", keysym(SDL_SCANCODE_A, SDLK_a, KMOD_LCTRL), character(1)},
      {"Ctrl+C", keysym(SDL_SCANCODE_C, SDLK_c, KMOD_RCTRL), character(3)},
      {"Ctrl+Shift+Z", keysym(SDL_SCANCODE_Z, SDLK_z, KMOD_LCTRL | KMOD_LSHIFT), character(26)},
      {"Ctrl+[", keysym(SDL_SCANCODE_LEFTBRACKET, SDLK_LEFTBRACKET, KMOD_LCTRL), character(27)},
      {"Ctrl+2", keysym(SDL_SCANCODE_2, SDLK_2, KMOD_LCTRL), scan(3)},
      {"Ctrl+period types nothing", keysym(SDL_SCANCODE_PERIOD, SDLK_PERIOD, KMOD_LCTRL), std::nullopt},
      {"Up", keysym(SDL_SCANCODE_UP, SDLK_UP), scan(72)},
      {"Left", keysym(SDL_SCANCODE_LEFT, SDLK_LEFT), scan(75)},
      {"Right", keysym(SDL_SCANCODE_RIGHT, SDLK_RIGHT), scan(77)},
      {"Down", keysym(SDL_SCANCODE_DOWN, SDLK_DOWN), scan(80)},
      {"Home", keysym(SDL_SCANCODE_HOME, SDLK_HOME), scan(71)},
      {"End", keysym(SDL_SCANCODE_END, SDLK_END), scan(79)},
      {"PgUp", keysym(SDL_SCANCODE_PAGEUP, SDLK_PAGEUP), scan(73)},
      {"PgDn", keysym(SDL_SCANCODE_PAGEDOWN, SDLK_PAGEDOWN), scan(81)},
      {"Insert", keysym(SDL_SCANCODE_INSERT, SDLK_INSERT), scan(82)},
      {"Delete", keysym(SDL_SCANCODE_DELETE, SDLK_DELETE), scan(83)},
      {"F1", keysym(SDL_SCANCODE_F1, SDLK_F1), scan(59)},
      {"F10", keysym(SDL_SCANCODE_F10, SDLK_F10), scan(68)},
      {"F11", keysym(SDL_SCANCODE_F11, SDLK_F11), scan(133)},
      {"F12", keysym(SDL_SCANCODE_F12, SDLK_F12), scan(134)},
      {"Shift+F1", keysym(SDL_SCANCODE_F1, SDLK_F1, KMOD_RSHIFT), scan(84)},
      {"Ctrl+F10", keysym(SDL_SCANCODE_F10, SDLK_F10, KMOD_LCTRL), scan(103)},
      {"Alt+F1", keysym(SDL_SCANCODE_F1, SDLK_F1, KMOD_LALT), scan(104)},
      {"Alt+F12", keysym(SDL_SCANCODE_F12, SDLK_F12, KMOD_LALT), scan(140)},
      {"Ctrl+Left", keysym(SDL_SCANCODE_LEFT, SDLK_LEFT, KMOD_LCTRL), scan(115)},
      {"Ctrl+Right", keysym(SDL_SCANCODE_RIGHT, SDLK_RIGHT, KMOD_RCTRL), scan(116)},
      {"Ctrl+End", keysym(SDL_SCANCODE_END, SDLK_END, KMOD_LCTRL), scan(117)},
      {"Ctrl+Home", keysym(SDL_SCANCODE_HOME, SDLK_HOME, KMOD_LCTRL), scan(119)},
      {"Alt+Left", keysym(SDL_SCANCODE_LEFT, SDLK_LEFT, KMOD_LALT), scan(155)},
      {"Alt+A", keysym(SDL_SCANCODE_A, SDLK_a, KMOD_LALT), scan(30)},
      {"Alt+Q", keysym(SDL_SCANCODE_Q, SDLK_q, KMOD_LALT), scan(16)},
      {"Alt+M", keysym(SDL_SCANCODE_M, SDLK_m, KMOD_LALT | KMOD_LSHIFT), scan(50)},
      {"Alt+1", keysym(SDL_SCANCODE_1, SDLK_1, KMOD_LALT), scan(120)},
      {"Alt+0", keysym(SDL_SCANCODE_0, SDLK_0, KMOD_LALT), scan(129)},
      {"Alt+=", keysym(SDL_SCANCODE_EQUALS, SDLK_EQUALS, KMOD_LALT), scan(131)},
      {"Alt+Enter", keysym(SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT), scan(28)},
      {"Alt+Esc", keysym(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, KMOD_LALT), scan(1)},
      {"Alt before Ctrl", keysym(SDL_SCANCODE_A, SDLK_a, KMOD_LALT | KMOD_LCTRL), scan(30)},
      {"AltGr+Q leaves its character to the text", keysym(SDL_SCANCODE_Q, SDLK_q, KMOD_RALT), std::nullopt},
      {"keypad 4, Num Lock off", keysym(SDL_SCANCODE_KP_4, SDLK_KP_4), scan(75)},
      {"keypad period, Num Lock off", keysym(SDL_SCANCODE_KP_PERIOD, SDLK_KP_PERIOD), scan(83)},
      {"keypad 1 with Ctrl, Num Lock off", keysym(SDL_SCANCODE_KP_1, SDLK_KP_1, KMOD_LCTRL), scan(117)},
      {"keypad 4, Num Lock on, is text", keysym(SDL_SCANCODE_KP_4, SDLK_KP_4, KMOD_NUM), std::nullopt},
      {"letter is text", keysym(SDL_SCANCODE_A, SDLK_a, KMOD_LSHIFT), std::nullopt},
      {"space is text", keysym(SDL_SCANCODE_SPACE, SDLK_SPACE), std::nullopt},
      {"Ctrl+Pause", keysym(SDL_SCANCODE_PAUSE, SDLK_PAUSE, KMOD_LCTRL), ctrl_break},
      {"Ctrl+Scroll Lock", keysym(SDL_SCANCODE_SCROLLLOCK, SDLK_SCROLLLOCK, KMOD_RCTRL), ctrl_break},
      {"Ctrl+Num Lock", keysym(SDL_SCANCODE_NUMLOCKCLEAR, SDLK_NUMLOCKCLEAR, KMOD_LCTRL), ctrl_numlock},
      {"Pause", keysym(SDL_SCANCODE_PAUSE, SDLK_PAUSE), ctrl_numlock},
      {"Num Lock alone", keysym(SDL_SCANCODE_NUMLOCKCLEAR, SDLK_NUMLOCKCLEAR), std::nullopt},
      {"Print Screen is no key", keysym(SDL_SCANCODE_PRINTSCREEN, SDLK_PRINTSCREEN), std::nullopt},
      {"Shift alone", keysym(SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, KMOD_LSHIFT), std::nullopt},
  };
  // The row's name goes with each failure, so a failing row can be found.
  for (const KeyCase& c : cases) {
    EXPECT_EQ(key_event_for(c.key), c.expected) << c.name;
  }
}

// Shift does not block a screenshot, but Ctrl or Alt does. A key other than Print Screen never
// requests one.
TEST(WindowKeys, PrintScreenSavesUnlessCtrlOrAltIsHeld) {
  EXPECT_TRUE(platform::requests_screenshot(keysym(SDL_SCANCODE_PRINTSCREEN, SDLK_PRINTSCREEN)));
  EXPECT_TRUE(platform::requests_screenshot(keysym(SDL_SCANCODE_PRINTSCREEN, SDLK_PRINTSCREEN, KMOD_LSHIFT)));
  EXPECT_FALSE(platform::requests_screenshot(keysym(SDL_SCANCODE_PRINTSCREEN, SDLK_PRINTSCREEN, KMOD_LCTRL)));
  EXPECT_FALSE(platform::requests_screenshot(keysym(SDL_SCANCODE_PRINTSCREEN, SDLK_PRINTSCREEN, KMOD_LALT)));
  EXPECT_FALSE(platform::requests_screenshot(keysym(SDL_SCANCODE_P, SDLK_p)));
}

// `repeat` marks an auto-repeated press. `key_up` reuses this builder, so a release differs only
// in its type.
SDL_Event key_down(SDL_Keysym key, bool repeat = false) {
  SDL_Event event{};
  event.type = SDL_KEYDOWN;
  event.key.keysym = key;
  event.key.repeat = repeat ? 1 : 0;
  return event;
}

SDL_Event key_up(SDL_Keysym key) {
  SDL_Event event = key_down(key);
  event.type = SDL_KEYUP;
  return event;
}

// `strncpy` copies at most one byte fewer than the field holds into a zeroed event, so the text
// stays null-terminated. Longer input is cut off.
SDL_Event text(const char* utf8) {
  SDL_Event event{};
  event.type = SDL_TEXTINPUT;
  std::strncpy(event.text.text, utf8, sizeof event.text.text - 1);
  return event;
}

// Each call uses a fresh decoder, so no state from one test reaches another.
std::deque<KeyEvent> decode(std::initializer_list<SDL_Event> events) {
  platform::KeyDecoder decoder;
  std::deque<KeyEvent> typed;
  for (const SDL_Event& event : events) decoder.decode(event, typed);
  return typed;
}

TEST(WindowKeys, KeysAndTextArriveInTheOrderTyped) {
  const SDL_Keysym a = keysym(SDL_SCANCODE_A, SDLK_a, KMOD_LSHIFT);
  const SDL_Keysym left = keysym(SDL_SCANCODE_LEFT, SDLK_LEFT);
  const SDL_Keysym enter = keysym(SDL_SCANCODE_RETURN, SDLK_RETURN);
  // Shift+A yields no key, so the text "A" supplies the character. Left and Enter give their codes
  // at key-down, and key-ups add nothing. The "x" that follows Enter is taken as Enter's own text
  // and is not typed.
  EXPECT_EQ(decode({key_down(a), text("A"), key_up(a), key_down(left), key_up(left), key_down(enter), text("x")}),
            (std::deque<KeyEvent>{character('A'), scan(75), character(13)}));
}

TEST(WindowKeys, TextBecomesPcCharactersWhereThePcHasThem) {
  // Each code point becomes a character where one exists: e acute gives 130, n tilde 164 and one
  // half 171. The euro sign has no code and adds nothing, and ASCII passes through unchanged.
  EXPECT_EQ(decode({text("a\xC3\xA9"), text("\xE2\x82\xAC"), text("\xC3\xB1\xC2\xBD"), text("~")}),
            (std::deque<KeyEvent>{character('a'), character(130), character(164), character(171), character('~')}))
      << "a, e acute, (no euro sign), n tilde, one half, tilde";
}

TEST(WindowKeys, TextOfAKeyTakenAsACombinationIsNotTypedAgain) {
  const SDL_Keysym alt_a = keysym(SDL_SCANCODE_A, SDLK_a, KMOD_LALT);
  const SDL_Keysym ctrl_dot = keysym(SDL_SCANCODE_PERIOD, SDLK_PERIOD, KMOD_LCTRL);
  const SDL_Keysym b = keysym(SDL_SCANCODE_B, SDLK_b);
  // Alt+A gives its code and Ctrl+period gives nothing, but the text of both is dropped. B was not
  // a combination, so its text is kept.
  EXPECT_EQ(decode({key_down(alt_a), text("a"), key_up(alt_a), key_down(ctrl_dot), text("."), key_up(ctrl_dot),
                    key_down(b), text("b")}),
            (std::deque<KeyEvent>{scan(30), character('b')}));
}

TEST(WindowKeys, HeldKeysRepeatButBreakAndPauseActOnce) {
  const SDL_Keysym right = keysym(SDL_SCANCODE_RIGHT, SDLK_RIGHT);
  const SDL_Keysym ctrl_break_key = keysym(SDL_SCANCODE_PAUSE, SDLK_PAUSE, KMOD_LCTRL);
  // The repeated Right gives a second 77. The repeated Ctrl+Pause adds nothing after the first
  // `ctrl_break`.
  EXPECT_EQ(decode({key_down(right), key_down(right, true), key_down(ctrl_break_key),
                    key_down(ctrl_break_key, true)}),
            (std::deque<KeyEvent>{scan(77), scan(77), ctrl_break}));
}

}  // namespace
