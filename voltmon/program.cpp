#include "board/dialogues.h"
#include "board/unattended_start.h"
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
  m.scalings = options.scalings;
  m.meanings = quantities::with_scalings(m.meanings, m.scalings);
}

// The board's address confirmed and its presence tested, or the instrument
// started, with their dialogues; --measure, which nobody answers, has them
// found or ends. False when the user gave up.
bool input_ready(Meter& m, const StartOptions& options) {
  if (m.instrument) {
    if (options.measure) {
      board::require_instrument_started(*m.instrument, options.input_channel);
      return true;
    }
    return board::ensure_instrument_started(m.console, m.board.profile, *m.instrument, options.input_channel)
        .board_found;
  }
  if (options.measure) {
    board::require_board_present(m.console, m.board);
    return true;
  }
  return board::confirm_base_address(m.console, m.board).board_found;
}

}  // namespace

void run_voltmon(console::Console& console, board::PortIo& ports, events::ProgramEvents& listeners,
                 const StartOptions& options, board::Instrument* instrument) {
  Meter m(console, ports, listeners, instrument);
  console.hide_key_labels();
  console.clear_screen();
  m.board.variables.base_address = options.base_address;
  if (!input_ready(m, options)) exit_meter(m);
  reset_minimum_and_maximum(m);
  apply_start_options(m, options);
  show_meter_header(m);
  calibrate_input(m);
  run_measurement_loop(m);
}

}  // namespace voltmon
