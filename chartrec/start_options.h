#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "chartrec/recorder.h"
#include "console/option_table.h"

namespace chartrec {

// What the command line sets before the recorder starts: the settings the
// menu and the recording keys set, and a recording to start at once.
// Without any of its options every value is the start-up value.
struct StartOptions {
  Settings settings;
  std::int16_t base_address = board::BoardVariables{}.base_address;
  // --record: the recording starts at once, into the data file named by
  // --file (in PC characters; empty records no file).
  bool record = false;
  std::string data_file;
  bool data_file_given = false;
};

// The recorder's own options, each read into `options` as its menu entry or
// recording key would take the value; a value the entry would not take is a
// console::UsageError naming the option and its range. A new option is a
// new row.
std::vector<console::Option> start_option_table(StartOptions& options);
// Takes one of them by its name, through its row.
void take_start_option(StartOptions& options, std::string_view name, std::optional<std::string_view> value);
// Throws console::UsageError for options that do not go together.
void check_start_options(const StartOptions& options);

// The line --help prints above them.
extern const std::string_view start_option_heading;

}  // namespace chartrec
