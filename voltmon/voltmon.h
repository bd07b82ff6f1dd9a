#pragma once

#include "board/port_io.h"
#include "console/console.h"
#include "events/program_events.h"

namespace voltmon {

// The meter from its first step to its end; it ends by throwing
// console::ProgramEnd, console::Fault or console::UserBreak.
[[noreturn]] void run_voltmon(console::Console& console, board::PortIo& ports, events::ProgramEvents& listeners);

}  // namespace voltmon
