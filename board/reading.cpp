#include "board/reading.h"

#include "board/registers.h"

namespace board {

void select_channel(Board& board, std::int16_t channel) {
  board.variables.channel = channel;
  write_program_control_word(board);
}

Reading read_selected_channel(Board& board, std::int16_t points) {
  const float mean_code = average_conversions(board, points);
  return {.mean_code = mean_code, .volts = reading_to_voltage(mean_code, board.variables.input_mode)};
}

}  // namespace board
