#pragma once

#include <chrono>
#include <deque>
#include <optional>
#include <string>

#include "console/key_queue.h"
#include "console/types.h"
#include "host/terminal/terminal_keys.h"

namespace host {

// The keys typed at the terminal, read through ncurses and held in order
// until the console takes them.
class TerminalKeyboard {
 public:
  // Learns the codes ncurses gave to extension keys; needs the ncurses
  // session to be open.
  TerminalKeyboard();

  // Reads everything typed so far into the buffer; true when the terminal
  // was resized meanwhile.
  bool read_typed();
  // Moves the keys read so far into the console's queue.
  void hand_over(console::KeyQueue& keys);
  // Returns when something is typed or the limit has passed.
  void wait_for_typing(std::chrono::microseconds limit) const;

 private:
  void decode_characters(std::u32string& typed);

  CursesKeyCodes codes_;
  std::deque<console::KeyEvent> keys_;
};

}  // namespace host
