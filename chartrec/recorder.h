#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "board/board.h"
#include "board/instrument.h"
#include "board/port_io.h"
#include "chart/chart_units.h"
#include "chart/grid.h"
#include "chart/scales.h"
#include "chartrec/data_file.h"
#include "chartrec/elapsed_clock.h"
#include "chartrec/mark_notice.h"
#include "console/console.h"
#include "console/key.h"
#include "events/program_events.h"
#include "quantities/channel_meaning.h"

namespace chartrec {

// The user's settings; every run starts from these values.
struct Settings {
  std::array<bool, 2> channel_on = {true, false};
  float plot_rate = 10.0f;           // scans per second, shown in the menu only
  float plot_interval = 0.1f;        // seconds from one scan to the next
  std::int16_t averaging_count = 1;  // conversions averaged into one reading
  chart::Scales scales;
  quantities::ChannelScalings scalings;  // a sensor's on each channel, none for plain millivolts
};

// The chart recorder's settings and run state, alive for the whole run.
// The board interface reads and sets its own part (base address, input mode,
// selected channel, digital output code, settle time) in the board's
// variables. An instrument, when given, is read in place of the board.
struct Recorder {
  Recorder(console::Console& console_in, board::PortIo& ports, events::ProgramEvents& listeners_in,
           board::Instrument* instrument_in = nullptr)
      : console(console_in),
        listeners(listeners_in),
        board(ports, console_in, board::chart_recorder_profile),
        instrument(instrument_in),
        data_file(console_in) {}
  Recorder(const Recorder&) = delete;
  Recorder& operator=(const Recorder&) = delete;

  console::Console& console;
  events::ProgramEvents& listeners;
  board::Board board;
  board::Model627Input model627{board};
  board::Instrument* instrument;
  // What the scans read: the instrument when there is one, else the board.
  board::Input& input() { return instrument ? static_cast<board::Input&>(*instrument) : model627; }
  Settings settings;

  // The key most recently taken by the menu, the base-address entry or the
  // scan loop (upper-cased there); none before the first, and none when the
  // scan loop's last look found no key.
  std::optional<console::Key> pressed_key;
  bool two_channel_mode = false;
  std::int16_t& selected_channel() { return board.variables.channel; }

  ElapsedClock elapsed_clock;

  // Recording and data file.
  bool recording = false;  // from the recording's start to its end, as told
  std::int32_t scan_count = 0;
  bool stale_scan = false;  // the scan in progress read a channel's latest sample again
  DataFile data_file;
  MarkNotice mark_notice;
  // What each channel measures now, as the input said at the recording's
  // start and since.
  quantities::ChannelMeanings measured{};

  // Sweep.
  std::int16_t sweep_column = 1;
  bool first_point = false;  // until the sweep's first scan is plotted
  std::int16_t previous_plot_row[2] = {0, 0};
  // A channel that measures something else from this scan on: its trace
  // starts afresh there, never joined to the points before.
  std::array<bool, 2> trace_broken = {false, false};

  // Derived at every chart set-up.
  chart::Grid grid;
  chart::ChartUnits chart_units;
};

}  // namespace chartrec
