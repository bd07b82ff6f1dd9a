#include "chartrec/scan_scheduler.h"

#include <cstdint>
#include <limits>
#include <optional>

#include "chart/chart_screen.h"
#include "chart/layout.h"
#include "chartrec/acquisition.h"
#include "chartrec/recording_events.h"
#include "chartrec/chart_screen.h"
#include "chartrec/elapsed_clock.h"
#include "chartrec/recording_keys.h"
#include "console/colours.h"

namespace chartrec {

namespace {

using namespace console::colour;

void erase_column(console::Console& c, int x) { c.draw_line(x, 0, x, last_chart_row, black); }

// Plot intervals in an elapsed time.
double intervals_in(const Recorder& r, float elapsed_time) {
  return static_cast<double>(elapsed_time) / r.settings.plot_interval;
}

bool next_scan_due_at(const Recorder& r, float elapsed_time) { return !(intervals_in(r, elapsed_time) < r.scan_count); }

void wrap_sweep(Recorder& r) {
  r.sweep_column = 1;
  erase_column(r.console, 1);
  erase_column(r.console, 2);
}

// Polls the keyboard and tests for the next due scan until it is due, or a
// recording key ends the chart.
std::optional<RecordingOutcome> wait_for_due_scan(Recorder& r) {
  for (;;) {
    r.listeners.tell(events::LoopTurn{});
    r.pressed_key = r.console.poll_key();
    if (r.pressed_key) {
      r.pressed_key = r.pressed_key->upper_case();
      switch (handle_recording_key(r)) {
        case KeyOutcome::leave: return RecordingOutcome::leave;
        case KeyOutcome::restart_chart: return RecordingOutcome::restart_chart;
        case KeyOutcome::resume_scans: break;
      }
    }
    place_requested_marks(r);
    r.elapsed_clock.update(r.console);
    const float elapsed_time = r.elapsed_clock.seconds();
    if (r.mark_notice.over_at(elapsed_time)) r.mark_notice.clear(r.console);
    if (next_scan_due_at(r, elapsed_time)) return std::nullopt;
    r.console.idle_until([&r](float time_of_day) {
      const float elapsed = r.elapsed_clock.at(time_of_day);
      return next_scan_due_at(r, elapsed) || r.mark_notice.over_at(elapsed);
    });
  }
}

void advance_scan_count(Recorder& r) {
  if (r.scan_count == std::numeric_limits<std::int32_t>::max()) throw console::Fault(console::fault_message::overflow);
  ++r.scan_count;
}

// Shows the scan's number and starts its record; true when the scan came
// too late (DATA MISSED).
bool show_scan(Recorder& r) {
  console::Console& c = r.console;
  c.locate(chart::scan_row, 7);
  c.print_formatted("#######  ", r.scan_count);
  const float elapsed_time = r.elapsed_clock.seconds();
  r.data_file.write_elapsed(elapsed_time);
  const bool missed = intervals_in(r, elapsed_time) > static_cast<double>(r.scan_count) + 1.0;
  if (missed) {
    c.set_color(white);
    c.locate(chart::prompt_row, 35);
    c.print_text("DATA MISSED");
  }
  return missed;
}

// The erased column and the cursor line run ahead of the pen; the erased
// column gets its grid dots back.
void clear_ahead(Recorder& r) {
  const int next = r.sweep_column + 1;
  erase_column(r.console, next);
  if (chart::is_grid_column(next, r.grid.horizontal_grid_step)) chart::draw_grid_dots(r.console, r.grid, next);
  r.console.draw_line(next + 1, 0, next + 1, last_chart_row, blue);
}

// An instrument that can give no more readings ends the recording before
// the scan's record begins, so that the data file keeps whole records.
void check_instrument(Recorder& r) {
  if (!r.instrument) return;
  if (const auto failure = r.instrument->failure(r.settings.plot_interval)) throw console::Fault(*failure);
}

void take_due_scan(Recorder& r) {
  check_instrument(r);
  ++r.sweep_column;
  advance_scan_count(r);
  const float elapsed = r.elapsed_clock.seconds();
  const bool missed = show_scan(r);
  clear_ahead(r);
  const ChannelReadings millivolts = take_scan(r);
  r.first_point = false;
  tell_scan_recorded(r, elapsed, millivolts, missed);
}

}  // namespace

RecordingOutcome start_chart(Recorder& r) {
  const bool new_recording = !r.elapsed_clock.has_origin();
  if (new_recording) take_measured_meanings(r);
  set_up_chart(r);
  r.mark_notice.forget();
  if (new_recording) {
    r.elapsed_clock.take_origin(r.console);
    // The recording starts, for those told, at its elapsed time 0.
    tell_recording_started(r);
    r.elapsed_clock.start_settling(r.console, r.board.variables.settle_time);
  }
  begin_sweep(r);
  return run_scans(r);
}

void begin_sweep(Recorder& r) {
  r.first_point = true;
  erase_column(r.console, r.sweep_column);
}

RecordingOutcome run_scans(Recorder& r) {
  for (;;) {
    if (r.sweep_column == last_chart_column) {
      wrap_sweep(r);
      begin_sweep(r);
    }
    r.console.set_color(light_grey);
    if (const auto outcome = wait_for_due_scan(r)) return *outcome;
    take_due_scan(r);
  }
}

}  // namespace chartrec
