#pragma once

#include "board/port_io.h"
#include "console/console.h"

namespace chartrec {

// The chart recorder from its first step to its end; it ends by throwing
// console::ProgramEnd, console::Fault or console::UserBreak.
[[noreturn]] void run_chartrec(console::Console& console, board::PortIo& ports);

}  // namespace chartrec
