#pragma once

#include <cstdint>

#include "board/board.h"
#include "board/instrument.h"
#include "board/port_io.h"
#include "board/reading.h"
#include "board/register_map.h"
#include "console/console.h"
#include "events/program_events.h"
#include "quantities/channel_meaning.h"

namespace voltmon {

// The meter's settings and run state, alive for the whole run. The board
// interface reads and sets its own part (base address, input mode, input
// channel, digital output code, calibration time) in the board's variables.
// An instrument, when given, is read in place of the board.
struct Meter {
  Meter(console::Console& console_in, board::PortIo& ports, events::ProgramEvents& listeners_in,
        board::Instrument* instrument_in = nullptr)
      : console(console_in),
        listeners(listeners_in),
        board(ports, console_in, board::meter_profile),
        instrument(instrument_in) {}
  Meter(const Meter&) = delete;
  Meter& operator=(const Meter&) = delete;

  console::Console& console;
  events::ProgramEvents& listeners;
  board::Board board;
  board::Model627Input model627{board};
  board::Instrument* instrument;
  // What the readout reads: the instrument when there is one, else the board.
  board::Input& input() { return instrument ? static_cast<board::Input&>(*instrument) : model627; }

  std::int16_t points_to_average = 1;  // conversions averaged per readout line
  // The lowest and highest voltage since the last reset; a reset puts each
  // at the far end of the range, so that the next voltage replaces both.
  float minimum = static_cast<float>(board::register_map::highest_input_volts);
  float maximum = static_cast<float>(board::register_map::lowest_bipolar_volts);
  board::Reading reading;              // of the latest block
  std::int64_t readout_lines = 0;      // shown since the start
  // A sensor's scaling on each channel, as given.
  quantities::ChannelScalings scalings{};
  // What each channel's readings stand for: its quantity and unit as the
  // input last said, with its scaling.
  quantities::ChannelMeanings meanings{};

  std::int16_t& input_channel() { return board.variables.channel; }
  std::int16_t& input_mode() { return board.variables.input_mode; }
  std::int16_t& digital_output_code() { return board.variables.digital_output_code; }
};

inline constexpr std::int16_t bipolar = board::register_map::bipolar_input_mode;
inline constexpr std::int16_t unipolar = board::register_map::unipolar_input_mode;

// Minimum and maximum start over so that the next voltage replaces both.
void reset_minimum_and_maximum(Meter& m);
// The selected channel's reading, and what it measures.
void take_reading(Meter& m);
// The settings that every run starts from.
void reset_to_start_up_values(Meter& m);
// The board's calibration; an instrument is pointed at the input channel and
// forgets its samples so far instead.
void calibrate_input(Meter& m);

}  // namespace voltmon
