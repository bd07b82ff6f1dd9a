#include "board/dialogues.h"
#include "board/calibration.h"
#include "voltmon/measurement_loop.h"
#include "voltmon/meter.h"
#include "voltmon/meter_menu.h"
#include "voltmon/readout.h"
#include "voltmon/voltmon.h"

namespace voltmon {

void run_voltmon(console::Console& console, board::PortIo& ports, events::ProgramEvents& listeners) {
  Meter m(console, ports, listeners);
  console.hide_key_labels();
  console.clear_screen();
  m.board.variables.base_address = 560;
  if (!board::confirm_base_address(console, m.board).board_found) exit_meter(m);
  reset_minimum_and_maximum(m);
  reset_to_start_up_values(m);
  show_meter_header(m);
  board::calibrate_board(console, m.board);
  run_measurement_loop(m);
}

}  // namespace voltmon
