#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "chartrec/recorder.h"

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

// Whether "--name" is one of the recorder's own options.
bool is_start_option(std::string_view name);
// Takes one of them as its menu entry or recording key would take the
// value, and stores what that would store; throws console::UsageError,
// naming the option and its range, for a value the entry would not take.
void take_start_option(StartOptions& options, std::string_view name, std::optional<std::string_view> value);
// Throws console::UsageError for options that do not go together.
void check_start_options(const StartOptions& options);

// The lines --help prints for them.
extern const std::string_view start_option_usage;

}  // namespace chartrec
