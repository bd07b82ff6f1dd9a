#pragma once

#include <cstdint>

#include "board/port_io.h"

namespace console {
class Console;
}

namespace board {

enum class Program { chart_recorder, meter };

// The program variables the board interface reads and sets.
struct BoardVariables {
  std::int16_t base_address = 560;
  std::int16_t input_mode = 128;        // 128 bipolar, 0 unipolar
  std::int16_t channel = 0;             // selected channel (chart recorder) or input channel (meter)
  std::int16_t digital_output_code = 0;
  float calibration_time = 0.0f;
  float settle_time = 0.0f;             // chart recorder only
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
