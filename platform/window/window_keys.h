#pragma once

#include <SDL_events.h>
#include <SDL_keyboard.h>

#include <deque>
#include <optional>

#include "console/types.h"

namespace platform {

// The key a PC keyboard reports for one key press that types no text of its
// own: Enter, Esc, cursor and function keys, Ctrl and Alt combinations, the
// break and pause keys. Empty for keys whose text arrives as text input and
// for keys a PC ignores.
std::optional<console::KeyEvent> key_event_for(const SDL_Keysym& key);

// Print Screen saves a picture of the screen; with Ctrl (printer echo) or
// Alt (SysRq) it does nothing.
bool requests_screenshot(const SDL_Keysym& key);

// Turns the window's keyboard events into the keys typed, in order.
class KeyDecoder {
 public:
  void decode(const SDL_Event& event, std::deque<console::KeyEvent>& typed);

 private:
  void decode_key_down(const SDL_KeyboardEvent& key, std::deque<console::KeyEvent>& typed);
  void decode_text(const char* utf8, std::deque<console::KeyEvent>& typed);

  // The last key press was taken as a key of its own (Alt+A, Ctrl+C, ...),
  // so the text the system makes of it is not typed a second time.
  bool text_already_typed_ = false;
};

}  // namespace platform
