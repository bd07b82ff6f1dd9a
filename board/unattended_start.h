#pragma once

#include <stdexcept>
#include <string>

#include "board/instrument.h"
#include "board/registers.h"

namespace console {
class Console;
}

namespace board {

// A start without the menu found no board: nobody is there to answer the
// not-found dialogue, so the program ends with this one line and status 1.
class BoardNotFound : public std::runtime_error {
 public:
  explicit BoardNotFound(const std::string& message) : std::runtime_error(message) {}
};

// The presence test, shown as the menu's start shows it, without the
// not-found dialogue; throws BoardNotFound naming the address (and why the
// ports refused it, when they did).
void require_board_present(console::Console& console, Board& board);
// An instrument's start without the not-started dialogue; throws
// BoardNotFound with the reason, which names the device.
void require_instrument_started(Instrument& instrument, int highest_channel);

}  // namespace board
