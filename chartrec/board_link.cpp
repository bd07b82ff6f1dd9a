#include "chartrec/board_link.h"

#include "board/address_entry.h"
#include "board/calibration.h"
#include "board/registers.h"

namespace chartrec {

namespace {

board::Board board_of(Recorder& r) { return {r.ports, r.board, r.console, board::chart_recorder_profile}; }

// The key that confirmed an address entry is the menu's pressed key from
// then on.
bool found_after_dialogue(Recorder& r, const board::PresenceOutcome& outcome) {
  if (!outcome.continue_key.empty()) r.pressed_key = outcome.continue_key;
  return outcome.board_found;
}

}  // namespace

bool board_address_entry(Recorder& r) {
  board::Board b = board_of(r);
  return found_after_dialogue(r, board::enter_base_address(b));
}

bool board_present(Recorder& r) {
  board::Board b = board_of(r);
  return found_after_dialogue(r, board::ensure_board_present(b));
}

void board_calibration(Recorder& r) {
  board::Board b = board_of(r);
  board::calibrate_board(b);
}

void board_write_program_control_word(Recorder& r) {
  board::Board b = board_of(r);
  board::write_program_control_word(b);
}

float board_mean_reading(Recorder& r, int points) {
  board::Board b = board_of(r);
  return board::average_conversions(b, static_cast<std::int16_t>(points));
}

float board_voltage(Recorder& r, float mean_reading) {
  return board::reading_to_voltage(mean_reading, r.board.input_mode);
}

}  // namespace chartrec
