#include "board/calibration.h"

#include <optional>

#include "console/console.h"

namespace board {

namespace {

// The control words of the two phases, each above the input mode.
constexpr std::int16_t first_phase = 48;
constexpr std::int16_t first_phase_raised = 112;
constexpr std::int16_t second_phase = 32;
constexpr std::int16_t second_phase_raised = 96;

void show_message(Board& board) {
  console::Console& console = board.console;
  if (board.program == Program::meter) {
    console.print_text("Calibrating");
    console.locate(std::nullopt, 1);
  } else {
    console.locate(25, 30);
    console.print_text("Calibrating");
  }
}

// The chart recorder leaves its digital outputs out of the word that ends
// a calibration.
void restore_program_control_word(Board& board) {
  if (board.program == Program::meter) return write_program_control_word(board);
  const BoardVariables& v = board.variables;
  write_control_word(board, static_cast<std::int16_t>(16 * v.channel + v.input_mode));
}

}  // namespace

void calibrate_board(Board& board) {
  show_message(board);
  const std::int16_t mode = board.variables.input_mode;
  auto word = [mode](std::int16_t phase_word) { return static_cast<std::int16_t>(mode + phase_word); };

  write_latch(board, 1);
  write_control_word(board, word(first_phase));
  write_control_word(board, word(first_phase_raised));
  const float start = board.console.seconds_since_midnight();
  write_control_word(board, word(first_phase));
  write_latch(board, 0);
  wait_while_busy(board);

  write_latch(board, 1);
  write_control_word(board, word(second_phase));
  write_control_word(board, word(second_phase_raised));
  write_control_word(board, word(second_phase));
  write_latch(board, 0);
  wait_while_busy(board);

  // A calibration across midnight is timed by its true duration.
  board.variables.calibration_time = static_cast<float>(seconds_since(start, board.console.seconds_since_midnight()));
  restore_program_control_word(board);
  if (board.program == Program::chart_recorder) {
    board.variables.settle_time = settle_time(clock_class(board.variables.calibration_time));
  }
}

ClockClass clock_class(float calibration_time) {
  if (calibration_time >= 5.0f) return ClockClass::khz224;
  if (calibration_time > 1.5f) return ClockClass::khz895;
  return ClockClass::mhz358;
}

std::string_view clock_class_text(ClockClass clock) {
  switch (clock) {
    case ClockClass::khz224:
      return "224 KHz";
    case ClockClass::khz895:
      return "895 KHz";
    case ClockClass::mhz358:
      return "3.58 MHz";
  }
  return "3.58 MHz";
}

float settle_time(ClockClass clock) {
  switch (clock) {
    case ClockClass::khz224:
      return 2.3f;
    case ClockClass::khz895:
      return 0.57f;
    case ClockClass::mhz358:
      return 0.15f;
  }
  return 0.15f;
}

}  // namespace board
