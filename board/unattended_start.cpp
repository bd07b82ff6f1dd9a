/*
 * Turns the menu's presence and start checks into exceptions for a start without the menu. Each
 * returns quietly on success and otherwise throws BoardNotFound with a message naming the address
 * or the instrument's refusal.
 */
#include "board/unattended_start.h"

#include <cstdint>
#include <optional>

#include "board/dialogues.h"
#include "console/numbers.h"

namespace board {

void require_board_present(console::Console& console, Board& board) {
  if (test_board_presence(console, board)) return;
  const std::int16_t base = board.variables.base_address;
  // The address appears both in decimal and in hex.
  std::string message = "no Model 627 board answers at address" + console::number_text(base) + " (" +
                        console::hex_text(base) + " hex)";
  // The ports' reason is appended only when they give one.
  if (const std::optional<std::string> refused = board.ports.refusal_reason(static_cast<std::uint16_t>(base))) {
    message += ": " + *refused;
  }
  throw BoardNotFound(message);
}

void require_instrument_started(Instrument& instrument, int highest_channel) {
  if (const std::optional<std::string> refusal = start_instrument(instrument, highest_channel)) {
    throw BoardNotFound(*refusal);
  }
}

}  // namespace board
