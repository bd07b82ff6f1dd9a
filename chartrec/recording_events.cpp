/*
 * Builds the events that the recorder tells its listeners from its own state and keeps the
 * recording flag, so that each recording start is matched by at most one end.
 */
#include "chartrec/recording_events.h"

#include "board/calibration.h"
#include "chartrec/chart_screen.h"
#include "console/file_name.h"

namespace chartrec {

namespace {

std::string clock_class_name(const Recorder& r) {
  // The class comes from the board's calibration time as the board library names it.
  return std::string(board::clock_class_text(board::clock_class(r.board.variables.calibration_time)));
}

}  // namespace

events::RecordingSettings recording_settings(const Recorder& r) {
  const Settings& s = r.settings;
  // With an instrument the base address is 0 and the clock class empty; the meanings carry each
  // channel's sensor scaling.
  return {
      .channel_on = s.channel_on,
      .plot_interval = s.plot_interval,
      .averaging_count = s.averaging_count,
      .positive_full_scale = s.scales.positive_full_scale,
      .negative_full_scale = s.scales.negative_full_scale,
      .vertical_index = s.scales.vertical_index,
      .horizontal_index = s.scales.horizontal_index,
      .base_address = r.instrument ? 0 : r.board.variables.base_address,
      .clock_class = r.instrument ? std::string() : clock_class_name(r),
      .meanings = quantities::with_scalings(r.measured, s.scalings),
  };
}

void take_measured_meanings(Recorder& r) {
  // Each meaning is asked of the input, so it comes from the instrument when one is given, and
  // otherwise from the board.
  for (std::int16_t channel = 0; channel < 2; ++channel) r.measured[channel] = r.input().channel_meaning(channel);
}

void tell_recording_started(Recorder& r) {
  const DataFile& file = r.data_file;
  // The flag is set before the start is told, so any end told later finds a recording in progress.
  r.recording = true;
  // The host path is given only for an open file; without a file it is empty.
  r.listeners.tell(events::RecordingStart{
      .settings = recording_settings(r),
      .data_file_name = file.name(),
      .data_file_path = file.is_open() ? console::host_path(file.name()) : std::string(),
      .data_file_bytes_before = file.bytes_before(),
  });
  r.listeners.tell(events::ProgramState::recording);
}

void tell_scan_recorded(Recorder& r, float elapsed, const ChannelReadings& millivolts, bool missed) {
  // The byte and record counts are read at this call, so they include the record just ended.
  r.listeners.tell(events::Scan{
      .number = r.scan_count,
      .elapsed = elapsed,
      .millivolts = millivolts,
      .missed = missed,
      .stale = r.stale_scan,
      .data_file_bytes = r.data_file.bytes(),
      .data_file_records = r.data_file.records(),
  });
}

void tell_meaning_changed(Recorder& r, int channel, const quantities::ChannelMeaning& meaning) {
  const auto index = static_cast<std::size_t>(channel);
  // The new meaning is stored before the units are shown, so the readouts and the legend use it;
  // the broken-trace flag makes the next plotted point draw the line down the chart.
  r.measured[index] = meaning;
  r.trace_broken[index] = true;
  show_measured_units(r);
  r.listeners.tell(events::MeaningChange{
      .channel = channel,
      .meaning = quantities::with_scalings(r.measured, r.settings.scalings)[index],
      .scan = r.scan_count,
      .elapsed = r.elapsed_clock.seconds(),
  });
}

void tell_recording_ended(Recorder& r, events::EndCause cause, const std::string& fault_message) {
  // Without a recording in progress nothing is told, so an end after the exit key has already
  // ended the recording is not told twice.
  if (!r.recording) return;
  r.recording = false;
  r.listeners.tell(events::RecordingEnd{.cause = cause, .fault_message = fault_message});
}

void tell_program_ended(Recorder& r, events::EndCause cause, const std::string& fault_message) {
  // A recording still in progress is ended with the same cause before the program's end is told.
  tell_recording_ended(r, cause, fault_message);
  r.listeners.tell(events::ProgramState::ended);
}

}  // namespace chartrec
