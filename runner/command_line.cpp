/*
 * Builds the host options from the command line, letting the program claim its own options first.
 * Arguments are expanded from options files only when the program has options of its own. Each
 * argument is offered to the program, and one it does not own is parsed as a host option. The host
 * checks and then the program's own check run only after every argument is read, so a later
 * argument can override an earlier one before anything is validated.
 */
#include "runner/command_line.h"

#include <optional>
#include <string>
#include <vector>

#include "console/usage_error.h"
#include "platform/files/host_file_name.h"
#include "runner/options_file.h"

namespace runner {
namespace {

// The program's option, if the argument is one: its value in PC
// characters, as the program's prompts would have read it.
bool taken_by_program(const PlacedArgument& argument, const ProgramOptions& program) {
  const std::string_view text = argument.text;
  const std::size_t equals = text.find('=');
  const std::string_view name = text.substr(0, equals);
  // A program without an owns callback has no options of its own. The name tested is the text
  // before the first '=', or the whole argument when it has none.
  if (!program.owns || !program.owns(name)) return false;
  // A bare name with no '=' is handed over with no value at all, which the program can tell apart
  // from an empty value.
  if (equals == std::string_view::npos) {
    program.take(name, std::nullopt);
    return true;
  }
  // Text that cannot be converted ends the run as a usage error instead of reaching the program in
  // a garbled form.
  const std::optional<std::string> value = platform::pc_text_from_host(text.substr(equals + 1));
  if (!value) {
    throw console::UsageError("option " + std::string(name) +
                              " holds a character that is not in the PC character set or this locale's");
  }
  program.take(name, *value);
  return true;
}

}  // namespace

HostOptions parse_command_line(std::span<const std::string_view> arguments, BoardUse use,
                               const ProgramOptions& program) {
  HostOptions options;
  // Options files hold settings: a program without any takes none.
  std::vector<PlacedArgument> placed;
  if (program.owns) {
    placed = expand_options_files(arguments);
  } else {
    // Without expansion, each argument gets an empty placement, so its errors carry no file and
    // line.
    for (std::string_view argument : arguments) placed.push_back({std::string(argument), {}});
  }
  for (const PlacedArgument& argument : placed) {
    try {
      if (!taken_by_program(argument, program)) parse_host_argument(argument.text, use, options);
    } catch (const console::UsageError& error) {
      // The error is rethrown with the argument's placement, so a bad line in an options file is
      // reported where it stands.
      throw console::UsageError(placed_message(argument, error.what()));
    }
  }
  // The host checks run before the program's check, and both come after the whole loop.
  check_host_options(options);
  if (program.check) program.check();
  return options;
}

}  // namespace runner
