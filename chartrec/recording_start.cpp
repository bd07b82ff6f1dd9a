#include "chartrec/recording_start.h"

#include "board/dialogues.h"
#include "chartrec/recording_events.h"
#include "chartrec/scan_scheduler.h"

namespace chartrec {

namespace {

void ask_for_data_file(Recorder& r) {
  console::Console& c = r.console;
  c.clear_screen();
  c.locate(13, 20);
  c.print_text("Enter name for disk file,", console::Ending::line_end);
  c.locate(15, 20);
  r.data_file.open(c.input_line("or just enter for no file ", true));
}

// Calibration with its settle wait, then the recording's clock and count
// from the start. An instrument, running since its start, forgets what it
// sampled before instead, so that the first scan reads only what comes from
// now on.
void prepare_recording(Recorder& r) {
  if (r.instrument) {
    r.instrument->restart_readings();
  } else {
    board::calibrate_board(r.console, r.board);
    settle_after_calibration(r);
  }
  r.elapsed_clock.restart(r.console);
  r.scan_count = 0;
}

// Every accepted change of a scale or an index rebuilds the chart; the
// recording goes on until its exit key.
void record_until_exit_key(Recorder& r) {
  RecordingOutcome outcome = start_chart(r);
  while (outcome == RecordingOutcome::restart_chart) {
    r.listeners.tell(events::ChartRestart{recording_settings(r)});
    outcome = start_chart(r);
  }
  tell_recording_ended(r, events::EndCause::exit_key);
}

}  // namespace

void settle_after_calibration(Recorder& r) {
  r.elapsed_clock.start_settling(r.console, r.board.variables.settle_time);
  r.elapsed_clock.wait_until_settled(r.console);
}

void start_recording(Recorder& r) {
  ask_for_data_file(r);
  prepare_recording(r);
}

void run_recording(Recorder& r) {
  start_recording(r);
  record_until_exit_key(r);
}

void run_recording_into(Recorder& r, const std::string& data_file_name) {
  r.data_file.open(data_file_name);
  prepare_recording(r);
  record_until_exit_key(r);
}

}  // namespace chartrec
