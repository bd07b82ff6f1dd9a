/*
 * Selecting a channel stores it and rewrites the control word; a reading averages conversions and
 * turns the mean into volts.
 */
#include "board/reading.h"

#include "board/registers.h"

namespace board {

void Model627Input::select_channel(std::int16_t channel) {
  board_.variables.channel = channel;
  write_program_control_word(board_);
}

Reading Model627Input::read_selected_channel(std::int16_t points) {
  const float mean_code = average_conversions(board_, points);
  return {.mean_code = mean_code, .volts = reading_to_voltage(mean_code, board_.variables.input_mode)};
}

}  // namespace board
