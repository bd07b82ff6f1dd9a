#pragma once

#include <cstdint>

#include "board/port_io.h"
#include "console/operation_timing.h"

namespace board {

// Where "Calibrating" is shown while the board calibrates.
enum class CalibratingNotice {
  at_cursor,       // at the cursor, which then goes back to column 1
  on_status_line,  // on the text screen's last row, column 30
};

// The choices in which the programs differ inside the shared board
// operations. Each program passes its own; the operations themselves are
// one algorithm.
struct BoardProfile {
  // read_conversion first waits for the busy bit to clear.
  bool waits_for_each_conversion;
  // The address entry and the presence test start on a cleared screen.
  bool clears_screen_for_address_dialogue;
  CalibratingNotice calibrating_notice;
  // The control word written after a calibration carries the digital
  // output code.
  bool restores_digital_outputs;
  // A calibration stores the settle time its clock class asks for.
  bool sets_settle_time;
};

inline constexpr BoardProfile meter_profile{
    .waits_for_each_conversion = false,
    .clears_screen_for_address_dialogue = false,
    .calibrating_notice = CalibratingNotice::at_cursor,
    .restores_digital_outputs = true,
    .sets_settle_time = false,
};

inline constexpr BoardProfile chart_recorder_profile{
    .waits_for_each_conversion = true,
    .clears_screen_for_address_dialogue = true,
    .calibrating_notice = CalibratingNotice::on_status_line,
    .restores_digital_outputs = false,
    .sets_settle_time = true,
};

// The program variables the board interface reads and sets.
struct BoardVariables {
  std::int16_t base_address = 560;
  std::int16_t input_mode = 128;        // 128 bipolar, 0 unipolar
  std::int16_t channel = 0;             // selected channel (chart recorder) or input channel (meter)
  std::int16_t digital_output_code = 0;
  float calibration_time = 0.0f;
  float settle_time = 0.0f;             // chart recorder only
};

// The board as one program sees it: the ports it answers on, its variables,
// the timing its busy waits run on, and the running program's choices where
// the programs differ. The board's operations hold nothing of the console
// but its timing: they cannot print.
struct Board {
  Board(PortIo& ports_in, console::OperationTiming& timing_in, const BoardProfile& profile_in)
      : ports(ports_in), timing(timing_in), profile(profile_in) {}
  Board(const Board&) = delete;
  Board& operator=(const Board&) = delete;

  PortIo& ports;
  console::OperationTiming& timing;
  const BoardProfile& profile;
  BoardVariables variables;
};

// One latched read of the data ports.
struct Conversion {
  std::uint8_t high_nibble = 0;
  std::uint8_t middle = 0;
  std::uint8_t low = 0;
};

// The conversion-clock classes that a calibration time falls into.
enum class ClockClass { khz224, khz895, mhz358 };

}  // namespace board
