/*
 * Drives the board's two-phase calibration through the control and latch ports and times it with
 * the time-of-day clock. The measured time picks a clock class, which gives the meter's label and,
 * for profiles that ask, the settle time after a channel switch. It ends by writing back a program
 * control word, so later conversions use the program's channel and input mode again.
 */
#include "board/calibration.h"

#include "board/register_map.h"

namespace board {

namespace {

using register_map::first_phase;
using register_map::first_phase_raised;
using register_map::second_phase;
using register_map::second_phase_raised;

// A program may leave its digital outputs out of the word that ends a
// calibration.
void restore_program_control_word(Board& board) {
  // With digital outputs restored, the full program word is written. Otherwise the word is built
  // from channel and input mode alone: channel 1, bipolar, gives 16 × 1 + 128 = 144.
  if (board.profile.restores_digital_outputs) return write_program_control_word(board);
  const BoardVariables& v = board.variables;
  write_control_word(board, static_cast<std::int16_t>(register_map::channel_weight * v.channel + v.input_mode));
}

}  // namespace

void run_calibration_cycle(Board& board) {
  const std::int16_t mode = board.variables.input_mode;
  // Each phase word is added to the input mode. Bipolar (128) gives 176 then 240 in the first
  // phase, and 160 then 224 in the second.
  auto word = [mode](std::int16_t phase_word) { return static_cast<std::int16_t>(mode + phase_word); };

  write_latch(board, register_map::latch_set);
  write_control_word(board, word(first_phase));
  write_control_word(board, word(first_phase_raised));
  // The clock starts only after the first strobe is raised, so the stored time runs from there to
  // the end of the second phase's busy wait.
  const float start = board.timing.seconds_since_midnight();
  write_control_word(board, word(first_phase));
  write_latch(board, register_map::latch_released);
  wait_while_busy(board);

  write_latch(board, register_map::latch_set);
  write_control_word(board, word(second_phase));
  write_control_word(board, word(second_phase_raised));
  write_control_word(board, word(second_phase));
  write_latch(board, register_map::latch_released);
  wait_while_busy(board);

  // A calibration across midnight is timed by its true duration.
  board.variables.calibration_time = static_cast<float>(seconds_since(start, board.timing.seconds_since_midnight()));
  restore_program_control_word(board);
  if (board.profile.sets_settle_time) {
    board.variables.settle_time = settle_time(clock_class(board.variables.calibration_time));
  }
}

ClockClass clock_class(float calibration_time) {
  // At the bounds, exactly 5.0 s is still 224 KHz, 1.5 s falls to 3.58 MHz, and 1.6 s is 895 KHz.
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
  // Reached only for a value outside the three named classes, which is then named as the fastest.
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
