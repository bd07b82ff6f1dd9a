#pragma once

#include <chrono>
#include <deque>
#include <optional>
#include <string>

#include "console/types.h"
#include "host/key_decoder.h"

namespace host {

// The keys typed at the terminal, read through ncurses as plain characters
// and kept in order like a PC's keyboard buffer.
class TerminalKeyboard {
 public:
  // Reads everything typed so far into the buffer; true when the terminal
  // was resized meanwhile.
  bool read_typed();
  std::optional<console::KeyEvent> take();
  // Takes the first break or pause request out of the buffer, ahead of the
  // keys typed before it, which stay in order.
  std::optional<console::KeyEvent> take_urgent();
  void discard();
  // Returns when something is typed or the limit has passed.
  void wait_for_typing(std::chrono::microseconds limit) const;

 private:
  KeyDecoder decoder_;
  std::deque<console::KeyEvent> keys_;
};

}  // namespace host
