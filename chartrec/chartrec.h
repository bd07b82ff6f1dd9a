#pragma once

#include "board/port_io.h"
#include "console/console.h"
#include "events/program_events.h"

namespace chartrec {

// The chart recorder from its first step to its end; it ends by throwing
// console::ProgramEnd, console::Fault or console::UserBreak, told to the
// listeners on the way out.
[[noreturn]] void run_chartrec(console::Console& console, board::PortIo& ports, events::ProgramEvents& listeners);

}  // namespace chartrec
