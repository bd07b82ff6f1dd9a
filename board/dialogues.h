#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "board/instrument.h"
#include "board/registers.h"
#include "console/key.h"

namespace console {
class Console;
}

// What the board operations show and ask on the screen: the address
// dialogues, the presence test's notice and the calibration's. The port
// protocols they run (presence_test.h, calibration.h, registers.h) hold
// only the board's timing, and print nothing.
namespace board {

// How an address dialogue ended. The dialogues are loops: a re-entry after
// the not-found dialogue returns here too, never by calling back in.
struct PresenceOutcome {
  // False when the user left the not-found dialogue with a key other than
  // Esc: the meter then ends through its exit, the chart recorder goes back
  // to its menu. The base address keeps the value that failed.
  bool board_found = false;
  // The key that last answered "Enter space to continue or Esc to re-enter.",
  // none when no address was entered. The chart recorder's menu goes on
  // with it.
  std::optional<console::Key> continue_key;
};

// Meter start-up: asks whether the base address is right (Y/N), then checks
// it or takes a new one.
PresenceOutcome confirm_base_address(console::Console& console, Board& board);
// Takes a base address as a decimal number or a DIP switch setting, shows it
// in decimal and hexadecimal and ends with ensure_board_present.
PresenceOutcome enter_base_address(console::Console& console, Board& board);
// Tests for the board at the base address; when none answers, the not-found
// dialogue offers a new entry (Esc) or giving up (any other key).
PresenceOutcome ensure_board_present(console::Console& console, Board& board);
// Announces the presence test and runs it: true when the board answers.
bool test_board_presence(console::Console& console, Board& board);

// An instrument's start, in place of the presence test: announces it and
// starts its acquisition. When the instrument cannot start, or lacks a
// channel the program needs (highest_channel), the not-started dialogue
// names it with the reason and offers another try (Esc) or giving up (any
// other key), as the not-found dialogue does.
PresenceOutcome ensure_instrument_started(console::Console& console, const BoardProfile& profile,
                                          Instrument& instrument, int highest_channel);

// Shows "Calibrating" where the program's profile puts it, then runs the
// calibration cycle (see run_calibration_cycle).
void calibrate_board(console::Console& console, Board& board);

// The address an entry gives: a seven-character entry as a switch setting,
// anything else as a decimal number of at most four characters, rounded
// halves to even; none when the entry refuses it.
inline constexpr std::size_t switch_setting_length = 7;
std::optional<std::int16_t> address_of_entry(std::string entry);

// The address that a seven-character DIP switch setting gives: 8 times the
// weighted switches that are OFF, switch 7 first. A digit above 1 counts
// (digit - 1) times its weight, any other character as OFF.
int switch_setting_address(std::string_view setting);

}  // namespace board
