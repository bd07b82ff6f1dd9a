#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/option_table.h"

namespace runner {

// The options of a program's own settings, which it takes among the host
// options (and from --options files) before it starts. The values reach the
// program in PC characters, as if typed at its prompts.
struct ProgramOptions {
  // Whether "--name" is one of the program's own options.
  std::function<bool(std::string_view name)> owns;
  // Takes one of them with its value, if it has one; throws
  // console::UsageError, naming the option and its range, for a value the
  // program's menu would not take.
  std::function<void(std::string_view name, std::optional<std::string_view> value)> take;
  // Whether the options taken start the program at once, without its menu
  // (--record, --measure): with no display and no key script it then runs
  // unattended until it is stopped.
  std::function<bool()> starts_at_once;
  // Checks the options taken as a whole once all are read; throws
  // console::UsageError.
  std::function<void()> check;
  // The lines --help prints for them.
  std::string usage;
};

// The options of a program that declares them as rows of a table, each read
// into the program's own settings: the rows' names are its own, each taken
// through its row, and --help lists them under `heading`. The caller adds
// starts_at_once and check.
ProgramOptions options_of_table(std::string_view heading, std::vector<console::Option> table);

}  // namespace runner
