#include "board/dialogues.h"
#include "board/unattended_start.h"
#include "board/calibration.h"
#include "voltmon/measurement_loop.h"
#include "voltmon/meter.h"
#include "voltmon/meter_menu.h"
#include "voltmon/readout.h"
#include "voltmon/voltmon.h"

namespace voltmon {

namespace {

// The settings menu's values as the options give them, in place of the
// start-up values.
void apply_start_options(Meter& m, const StartOptions& options) {
  m.input_mode() = options.input_mode;
  m.input_channel() = options.input_channel;
  m.digital_output_code() = options.digital_output_code;
  m.points_to_average = options.points_to_average;
}

}  // namespace

void run_voltmon(console::Console& console, board::PortIo& ports, events::ProgramEvents& listeners,
                 const StartOptions& options) {
  Meter m(console, ports, listeners);
  console.hide_key_labels();
  console.clear_screen();
  m.board.variables.base_address = options.base_address;
  if (options.measure) {
    board::require_board_present(console, m.board);
  } else if (!board::confirm_base_address(console, m.board).board_found) {
    exit_meter(m);
  }
  reset_minimum_and_maximum(m);
  apply_start_options(m, options);
  show_meter_header(m);
  board::calibrate_board(console, m.board);
  run_measurement_loop(m);
}

}  // namespace voltmon
