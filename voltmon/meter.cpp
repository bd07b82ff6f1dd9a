#include "voltmon/meter.h"

#include <cmath>
#include <limits>

#include "board/dialogues.h"
#include "quantities/channel_meaning.h"

namespace voltmon {

void reset_minimum_and_maximum(Meter& m) {
  m.minimum = static_cast<float>(board::register_map::highest_input_volts);
  m.maximum = static_cast<float>(board::register_map::lowest_bipolar_volts);
}

void take_reading(Meter& m) {
  m.reading = m.input().read_selected_channel(m.points_to_average);
  // An overload is held as the largest number of its sign, as the recorder
  // records it, so that every template can still show it.
  if (!std::isfinite(m.reading.volts)) {
    m.reading.volts = std::copysign(std::numeric_limits<float>::max(), m.reading.volts);
  }
  const auto channel = static_cast<std::size_t>(m.input_channel());
  m.meanings[channel] = quantities::with_scaling(m.reading.meaning, m.scalings[channel]);
}

void reset_to_start_up_values(Meter& m) {
  m.input_mode() = bipolar;
  m.input_channel() = 0;
  m.digital_output_code() = 0;
  m.points_to_average = 1;
}

void calibrate_input(Meter& m) {
  if (m.instrument) {
    m.instrument->select_channel(m.input_channel());
    m.instrument->restart_readings();
    return;
  }
  board::calibrate_board(m.console, m.board);
}

}  // namespace voltmon
