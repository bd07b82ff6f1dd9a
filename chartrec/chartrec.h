#pragma once

#include "board/port_io.h"
#include "chartrec/start_options.h"
#include "console/console.h"
#include "events/program_events.h"

namespace chartrec {

// The chart recorder from its first step to its end, starting from the
// options' settings (the start-up values without any); it ends by throwing
// console::ProgramEnd, console::Fault or console::UserBreak, told to the
// listeners on the way out, or board::BoardNotFound when --record finds no
// board.
[[noreturn]] void run_chartrec(console::Console& console, board::PortIo& ports, events::ProgramEvents& listeners,
                               const StartOptions& options = {});

}  // namespace chartrec
