#pragma once

#include <span>
#include <string_view>

#include "runner/options.h"
#include "runner/program_options.h"

namespace runner {

// The host options, with the program's own options handed to it on the way:
// the command line with its --options files expanded (for a program with
// options of its own), each argument taken
// in order (so a later one wins), its values given to the program in PC
// characters. Throws console::UsageError, placed at the file and line of an
// argument that came from an options file.
HostOptions parse_command_line(std::span<const std::string_view> arguments, BoardUse use,
                               const ProgramOptions& program);

}  // namespace runner
