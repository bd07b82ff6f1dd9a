#pragma once

#include <functional>

#include "board/port_io.h"
#include "console/console.h"
#include "host/options.h"

namespace host {

// A program as the runner starts it: who it is, and its body, which ends by
// throwing console::ProgramEnd, console::Fault or console::UserBreak.
struct ProgramInfo {
  console::ProgramIdentity identity;
  std::function<void(console::Console& console, board::PortIo& ports)> body;
  // A program that takes arguments of its own reads them before it hands
  // the rest to the runner; --help and usage errors list them.
  ProgramUsage usage;
};

// Reads the host options, builds the machine around the program (clock,
// display, glyphs, files, ports), runs the program and returns its exit
// status: 0 normal end, 1 fault report or break, 2 usage error or a host
// that cannot start.
int run_program(int argc, char** argv, const ProgramInfo& program);

}  // namespace host
