/*
 * Builds a ProgramOptions from an option table; the name check and the taking share one copy of
 * the rows, which lives as long as any copy of either function.
 */
#include "runner/program_options.h"

#include <memory>

namespace runner {

ProgramOptions options_of_table(std::string_view heading, std::vector<console::Option> table) {
  const auto rows = std::make_shared<const std::vector<console::Option>>(std::move(table));
  ProgramOptions options;
  options.owns = [rows](std::string_view name) { return console::find_option(*rows, name) != nullptr; };
  options.take = [rows](std::string_view name, std::optional<std::string_view> value) {
    console::take_option(*rows, name, value);
  };
  options.usage = std::string(heading) + "\n" + console::option_lines(*rows);
  return options;
}

}  // namespace runner
