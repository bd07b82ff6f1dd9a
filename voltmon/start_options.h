#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "board/board.h"
#include "board/register_map.h"
#include "console/option_table.h"
#include "quantities/channel_meaning.h"

namespace voltmon {

// What the command line sets before the meter starts: the base address its
// question offers and the values of its settings menu. Without any of its
// options every value is the start-up value.
struct StartOptions {
  std::int16_t base_address = board::BoardVariables{}.base_address;
  std::int16_t points_to_average = 1;
  std::int16_t input_channel = 0;
  std::int16_t input_mode = board::register_map::bipolar_input_mode;
  std::int16_t digital_output_code = 0;
  quantities::ChannelScalings scalings;  // a sensor's on each channel, none for plain millivolts
  // --measure: no address question; the presence test, the calibration and
  // the readout at once.
  bool measure = false;
};

// The meter's own options, each read into `options` as its menu item would
// take the value; a value the item would not take is a console::UsageError
// naming the option and its range. A new option is a new row.
std::vector<console::Option> start_option_table(StartOptions& options);
// Takes one of them by its name, through its row.
void take_start_option(StartOptions& options, std::string_view name, std::optional<std::string_view> value);

// The line --help prints above them.
extern const std::string_view start_option_heading;

}  // namespace voltmon
