#pragma once

#include "board/instrument.h"
#include "board/port_io.h"
#include "chartrec/start_options.h"
#include "console/console.h"
#include "events/program_events.h"

namespace chartrec {

// The chart recorder from its first step to its end, starting from the
// options' settings (the start-up values without any); it ends by throwing
// console::ProgramEnd, console::Fault or console::UserBreak, told to the
// listeners on the way out, or board::BoardNotFound when --record finds no
// board. An instrument, when given, is read in place of the board on the
// ports.
[[noreturn]] void run_chartrec(console::Console& console, board::PortIo& ports, events::ProgramEvents& listeners,
                               const StartOptions& options = {}, board::Instrument* instrument = nullptr);

}  // namespace chartrec
