/*
 * Drains ncurses of everything typed and passes the characters to the key decoder. The keys it
 * yields are queued here until hand_over moves them to the console. wait_for_typing blocks on
 * standard input between reads.
 */
#include "host/terminal/terminal_keyboard.h"

#include <curses.h>
#include <poll.h>
#include <unistd.h>

#include <string>

namespace host {

using console::KeyEvent;

bool TerminalKeyboard::read_typed() {
  bool resized = false;
  std::u32string typed;
  wint_t c = 0;
  for (int got = get_wch(&c); got != ERR; got = get_wch(&c)) {
    // ncurses reads no key sequences here; its only code is a resize.
    if (got == KEY_CODE_YES) {
      resized = resized || c == KEY_RESIZE;
    } else {
      typed += char32_t(c);
    }
  }
  // One moment serves both the adding and the taking of keys.
  const auto now = KeyDecoder::Clock::now();
  decoder_.add(typed, now);
  for (const KeyEvent& key : decoder_.take_keys(now)) keys_.push_back(key);
  return resized;
}

void TerminalKeyboard::hand_over(console::KeyQueue& keys) {
  for (const KeyEvent& key : keys_) keys.push(key);
  keys_.clear();
}

void TerminalKeyboard::wait_for_typing(std::chrono::microseconds limit) const {
  pollfd typed{STDIN_FILENO, POLLIN, 0};
  // Rounded up, so a limit of 1500 µs waits 2 ms and a limit under a millisecond still waits 1 ms
  // rather than none.
  const auto milliseconds = std::chrono::ceil<std::chrono::milliseconds>(limit).count();
  poll(&typed, 1, int(milliseconds));
}

}  // namespace host
