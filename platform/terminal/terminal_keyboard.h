#pragma once

#include <chrono>
#include <deque>
#include <optional>
#include <string>

#include "console/key_queue.h"
#include "console/types.h"
#include "platform/terminal/key_decoder.h"
#include "platform/terminal/resize_wake_up.h"

namespace platform {

// The keys typed at the terminal, read through ncurses as plain characters
// and held in order until the console takes them. The terminal is read when
// a wait found input or a resize came, and otherwise only when a program
// busy without waits has not looked for a hundredth of a second: looking for
// keys between waits costs no system call.
class TerminalKeyboard {
 public:
  // Reads everything typed so far into the buffer; true when the terminal
  // was resized meanwhile. Needs the terminal session open.
  bool read_typed();
  // Moves the keys read so far into the console's queue.
  void hand_over(console::KeyQueue& keys);
  // Returns when something is typed, the terminal is resized, a signal
  // wakes the program, an unfinished key sequence is due to be decided, or
  // the limit has passed.
  void wait_for_typing(std::chrono::nanoseconds limit);

 private:
  ResizeWakeUp resize_wake_up_;
  bool input_waiting_ = true;
  std::chrono::steady_clock::time_point next_look_{};
  KeyDecoder decoder_;
  std::deque<console::KeyEvent> keys_;
};

}  // namespace platform
