#include "chartrec/acquisition.h"

#include "chartrec/plotting.h"

namespace chartrec {

namespace {

// Points the board at the other channel; the next reading waits one settle
// time from now.
void switch_channel(Recorder& r, std::int16_t channel) {
  r.input().select_channel(channel);
  r.elapsed_clock.start_settling(r.console, r.board.variables.settle_time);
}

// The channel's reading after its settle wait; the board then turns to the
// next channel before the reading is plotted.
float read_and_plot_channel(Recorder& r, int channel, std::int16_t next_channel) {
  r.elapsed_clock.wait_until_settled(r.console);
  const float voltage = read_average(r, channel);
  switch_channel(r, next_channel);
  return plot_point(r, channel, voltage);
}

}  // namespace

float read_average(Recorder& r, int channel) {
  const board::Reading reading = r.input().read_selected_channel(r.settings.averaging_count);
  if (reading.stale) r.stale_scan = true;
  if (reading.meaning != r.measured[static_cast<std::size_t>(channel)]) tell_meaning_changed(r, channel, reading.meaning);
  return reading.volts;
}

ChannelReadings take_scan(Recorder& r) {
  ChannelReadings millivolts;
  r.stale_scan = false;
  if (r.two_channel_mode) {
    millivolts[0] = read_and_plot_channel(r, 0, 1);
    millivolts[1] = read_and_plot_channel(r, 1, 0);
  } else {
    const int channel = r.selected_channel();
    millivolts[channel] = plot_point(r, channel, read_average(r, channel));
  }
  r.data_file.end_record();
  return millivolts;
}

}  // namespace chartrec
