#include "voltmon/meter.h"

namespace voltmon {

void reset_minimum_and_maximum(Meter& m) {
  m.minimum = 5.0f;
  m.maximum = -5.0f;
}

void reset_to_start_up_values(Meter& m) {
  m.input_mode() = bipolar;
  m.input_channel() = 0;
  m.digital_output_code() = 0;
  m.points_to_average = 1;
}

std::int16_t meter_control_word(Meter& m) {
  return static_cast<std::int16_t>(16 * m.input_channel() + m.input_mode() + m.digital_output_code());
}

}  // namespace voltmon
