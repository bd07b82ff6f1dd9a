#pragma once

#include <cstdint>
#include <string>

#include "board/board.h"
#include "chart/grid.h"
#include "chart/scales.h"
#include "board/port_io.h"
#include "chartrec/data_file.h"
#include "console/console.h"

namespace chartrec {

// The user's settings; every run starts from these values.
struct Settings {
  std::int16_t channel_state[2] = {1, 0};  // 1 = ON, anything else OFF
  float plot_rate = 10.0f;                 // scans per second, shown in the menu only
  float plot_interval = 0.1f;              // seconds from one scan to the next
  std::int16_t averaging_count = 1;        // conversions averaged into one reading
  chart::Scales scales;
};

// The chart recorder's settings and run state, alive for the whole run.
// The board interface reads and sets its own part (base address, input mode,
// selected channel, digital output code, settle time) in `board`.
struct Recorder {
  Recorder(console::Console& console_in, board::PortIo& ports_in)
      : console(console_in), ports(ports_in), data_file(console_in) {}

  console::Console& console;
  board::PortIo& ports;
  board::BoardVariables board;
  Settings settings;

  // The key most recently taken by the menu, the base-address entry or the
  // scan loop (upper-cased there).
  std::string pressed_key;
  std::int16_t two_channel_mode = 0;
  std::int16_t& selected_channel() { return board.channel; }

  // Elapsed-time clock.
  float time_origin = 0.0f;      // seconds since midnight when the first sweep began
  std::string clock_date;        // the date the clock saw last
  float day_offset = 0.0f;       // 86400 per change of date
  float elapsed_time = 0.0f;     // seconds since the time origin
  float settle_deadline = 0.0f;  // elapsed time before which no reading may begin

  // Recording and data file.
  DataFile data_file;
  std::int16_t time_origin_taken = 0;
  std::int32_t scan_count = 0;

  // Sweep.
  std::int16_t sweep_column = 1;
  std::int16_t first_point = 0;  // -1 until the sweep's first scan is plotted

  // Acquisition and plotting.
  std::int16_t plot_channel = 0;
  float mean_reading = 0.0f;
  float voltage = 0.0f;
  std::int16_t plot_row = 0;
  std::int16_t previous_plot_row[2] = {0, 0};

  // Derived at every chart set-up.
  chart::Grid grid;
};

inline constexpr std::int16_t flag_true = -1;

}  // namespace chartrec
