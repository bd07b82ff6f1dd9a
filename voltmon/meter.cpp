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


}  // namespace voltmon
