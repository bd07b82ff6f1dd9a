/*
 * Copies the command-line settings and base address into a recorder, and for --record checks the
 * board, or starts an attached instrument on channel 1 when that channel is on (otherwise 0),
 * before recording into the named file.
 */
#include "chartrec/unattended_start.h"

#include "board/unattended_start.h"
#include "chartrec/configuration_menu.h"
#include "chartrec/recording_start.h"

namespace chartrec {

void apply_start_options(Recorder& r, const StartOptions& options) {
  r.settings = options.settings;
  r.board.variables.base_address = options.base_address;
}

void record_at_once(Recorder& r, const StartOptions& options) {
  if (r.instrument) {
    board::require_instrument_started(*r.instrument, r.settings.channel_on[1] ? 1 : 0);
  } else {
    board::require_board_present(r.console, r.board);
  }
  set_run_flags(r);
  run_recording_into(r, options.data_file);
}

}  // namespace chartrec
