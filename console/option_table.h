#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace console {

// Whether an option is given a value after '='.
enum class OptionValue { none, required, optional };

// One row of a program's option table: what --help and the manual show of
// an option, and how its value is read. A new option is a new row; an
// option written two ways (--board=sim|ports, --board=sigrok:...) is a row
// for each, read alike.
struct Option {
  std::string_view name;           // "--display"
  std::string_view argument = {};  // the value as --help shows it: "auto|window"; empty for none
  OptionValue value = OptionValue::required;
  std::string help = {};            // what it does, one line that --help wraps
  std::string default_value = {};   // shown as "(default ...)"; empty where none is said
  // Takes the value given ("" for none, or an optional one left out);
  // throws UsageError, naming the option, for a value it does not take.
  std::function<void(std::string_view value)> read = {};
  std::string_view short_name = {};  // "-h"
};

using OptionTable = std::span<const Option>;

// The row named `name` (long or short), or none.
const Option* find_option(OptionTable table, std::string_view name);

// Takes "name" with its value, if it was given one, through its row: throws
// UsageError for a value the row does not expect or lacks. Returns false,
// taking nothing, when no row has that name.
bool take_option(OptionTable table, std::string_view name, std::optional<std::string_view> value);

// How --help and the manual head an option: "--name=ARG", "--name[=ARG]",
// "-h, --help".
std::string option_tag(const Option& option);

// The lines --help prints for the rows, in their order: each tag, then its
// help and default wrapped to fit 80 columns from the 25th.
std::string option_lines(OptionTable table);

}  // namespace console
