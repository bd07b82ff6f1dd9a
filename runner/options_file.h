#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "console/option_table.h"

namespace runner {

// One argument, and where it was given: empty for the command line, else
// "FILE:LINE" of an options file.
struct PlacedArgument {
  std::string text;
  std::string place;
};

// The row of --options, which this reader takes before any other option is
// read, and only on the command line.
const console::Option& options_file_option();

// The arguments with every --options=FILE replaced by the options the file
// holds: one long option per line, blank lines and lines that start with
// '#' left out, blanks around an option dropped. Later options win, so the
// command line after --options overrides the file. Throws
// console::UsageError naming the file (and the line) when it cannot be read
// or holds something that is not an option.
std::vector<PlacedArgument> expand_options_files(std::span<const std::string_view> arguments);

// The options of one file's text, each placed at "file:line".
std::vector<PlacedArgument> options_in_text(std::string_view text, const std::string& file);

// A usage error's message with the place of the argument that caused it.
std::string placed_message(const PlacedArgument& argument, const std::string& message);

}  // namespace runner
