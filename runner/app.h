#pragma once

#include <functional>
#include <variant>

#include "board/instrument.h"
#include "board/port_io.h"
#include "console/console.h"
#include "events/program_events.h"
#include "runner/options.h"
#include "runner/program_options.h"

namespace runner {

// A program's body, which ends by throwing console::ProgramEnd,
// console::Fault or console::UserBreak: one that talks to the board through
// the ports, or reads the instrument given in its place, and tells what
// happens to the listeners the host chose, or one that needs only the
// console.
using BoardProgram = std::function<void(console::Console& console, board::PortIo& ports,
                                        events::ProgramEvents& listeners, board::Instrument* instrument)>;
using ConsoleProgram = std::function<void(console::Console& console)>;

// A program as the runner starts it: who it is, and its body.
struct ProgramInfo {
  console::ProgramIdentity identity;
  std::variant<BoardProgram, ConsoleProgram> body;
  // A program that takes arguments of its own reads them before it hands
  // the rest to the runner; --help and usage errors list them.
  ProgramUsage usage;
  // The options of the program's own settings, none for a program without.
  ProgramOptions options = {};

  // A board program that keeps no data file (the meter) is told so here.
  bool keeps_data_file = true;

  BoardUse board_use() const {
    if (!std::holds_alternative<BoardProgram>(body)) return BoardUse::none;
    return keeps_data_file ? BoardUse::board : BoardUse::meter;
  }
};

// Reads the host options as run_program does, without starting anything,
// for a program that acts on its own arguments first; throws UsageError.
HostOptions check_host_arguments(int argc, char** argv, const ProgramInfo& program);

// Reads the host options, builds the machine around the program (clock,
// display, glyphs, files, and ports when it uses the board), runs the
// program and returns its exit status: 0 normal end, 1 fault report,
// break or an end that reports failure, 2 usage error or a host that cannot start.
int run_program(int argc, char** argv, const ProgramInfo& program);

}  // namespace runner
