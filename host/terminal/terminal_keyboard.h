#pragma once

#include <chrono>
#include <deque>
#include <optional>
#include <string>

#include "console/key_queue.h"
#include "console/types.h"
#include "host/terminal/key_decoder.h"

namespace host {

// The keys typed at the terminal, read through ncurses as plain characters
// and held in order until the console takes them.
class TerminalKeyboard {
 public:
  // Reads everything typed so far into the buffer; true when the terminal
  // was resized meanwhile.
  bool read_typed();
  // Moves the keys read so far into the console's queue.
  void hand_over(console::KeyQueue& keys);
  // Returns when something is typed or the limit has passed.
  void wait_for_typing(std::chrono::microseconds limit) const;

 private:
  KeyDecoder decoder_;
  std::deque<console::KeyEvent> keys_;
};

}  // namespace host
