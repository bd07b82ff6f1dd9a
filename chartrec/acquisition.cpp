#include "chartrec/acquisition.h"

#include "chart/single_precision.h"
#include "chartrec/board_link.h"
#include "chartrec/elapsed_clock.h"
#include "chartrec/plotting.h"

namespace chartrec {

namespace {

// Points the board at the other channel; the next reading waits one settle
// time from now.
void switch_channel(Recorder& r, std::int16_t channel) {
  r.selected_channel() = channel;
  board_write_program_control_word(r);
  update_elapsed_time(r);
  r.settle_deadline = chart::to_single(static_cast<double>(r.elapsed_time) + r.board.settle_time);
}

void take_both_channels(Recorder& r) {
  r.plot_channel = r.selected_channel();
  wait_until_deadline(r);
  read_average(r);
  switch_channel(r, 1);
  plot_point(r);
  r.plot_channel = r.selected_channel();
  wait_until_deadline(r);
  read_average(r);
  switch_channel(r, 0);
  plot_point(r);
}

}  // namespace

void read_average(Recorder& r) {
  r.mean_reading = board_mean_reading(r, r.settings.averaging_count);
  r.voltage = board_voltage(r, r.mean_reading);
}

void take_scan(Recorder& r) {
  if (r.two_channel_mode == 1) {
    take_both_channels(r);
  } else {
    r.plot_channel = r.selected_channel();
    read_average(r);
    plot_point(r);
  }
  r.data_file.end_record();
}

}  // namespace chartrec
