/*
 * Reads typed characters through ncurses, passes them to the key decoder and queues the finished
 * PC keys until the console takes them. wait_for_typing and read_typed share two flags: a wait
 * that finds input sets input_waiting_, and a wait that times out pushes next_look_ one clock step
 * ahead. read_typed then calls get_wch only when one of those flags, or a resize wake-up, allows
 * it. Keys flow from get_wch through decoder_ into keys_, and hand_over empties keys_ into the
 * console's queue.
 */
#include "platform/terminal/terminal_keyboard.h"

#include <curses.h>
#include <unistd.h>

#include <algorithm>
#include <string>

#include "platform/clocks/host_clock.h"
#include "platform/signals/wake_up.h"

namespace platform {

using console::KeyEvent;

bool TerminalKeyboard::read_typed() {
  bool resized = false;
  std::u32string typed;
  wint_t c = 0;
  // ncurses turns a resize into a key, so a resize is also read for.
  const auto now = std::chrono::steady_clock::now();
  // input_waiting_ starts true, so the first call always reads; after that, a busy program reads
  // at most once per HostClock::step.
  const bool look = input_waiting_ || ResizeWakeUp::take_resize() || now >= next_look_;
  if (look) next_look_ = now + HostClock::step;
  // The flag is used up whether or not anything arrives, so the next read needs a new wait result,
  // a resize or the step.
  input_waiting_ = false;
  for (int got = look ? get_wch(&c) : ERR; got != ERR; got = get_wch(&c)) {
    // ncurses reads no key sequences here; its only code is a resize.
    if (got == KEY_CODE_YES) {
      resized = resized || c == KEY_RESIZE;
    } else {
      typed += char32_t(c);
    }
  }
  // One timestamp serves both the adding and the taking, so an unfinished sequence is judged
  // against the same moment it was fed.
  const auto decoded_at = KeyDecoder::Clock::now();
  decoder_.add(typed, decoded_at);
  for (const KeyEvent& key : decoder_.take_keys(decoded_at)) keys_.push_back(key);
  return resized;
}

void TerminalKeyboard::hand_over(console::KeyQueue& keys) {
  for (const KeyEvent& key : keys_) keys.push(key);
  keys_.clear();
}

void TerminalKeyboard::wait_for_typing(std::chrono::nanoseconds limit) {
  if (const auto due = decoder_.decision_due()) {
    limit = std::min<std::chrono::nanoseconds>(limit, *due - KeyDecoder::Clock::now());
  }
  if (wait_for_input_or_wake_up(STDIN_FILENO, limit)) {
    input_waiting_ = true;
  } else {
    // A wait that found nothing makes the next step's reads skip get_wch entirely.
    next_look_ = std::chrono::steady_clock::now() + HostClock::step;
  }
}

}  // namespace platform
