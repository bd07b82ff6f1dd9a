#include "chartrec/board_link.h"

#include "board/registers.h"

namespace chartrec {

namespace {
board::Board board_of(Recorder& r) { return {r.ports, r.board, r.console, board::Program::chart_recorder}; }
}  // namespace

void board_write_control_word(Recorder& r, int value) {
  board::Board b = board_of(r);
  board::write_control_word(b, static_cast<std::int16_t>(value));
}

float board_mean_reading(Recorder& r, int points) {
  board::Board b = board_of(r);
  return board::average_conversions(b, static_cast<std::int16_t>(points));
}

float board_voltage(Recorder& r, float mean_reading) { return board::reading_to_voltage(mean_reading, r.board.input_mode); }

}  // namespace chartrec
