#pragma once

#include "board/instrument.h"
#include "board/port_io.h"
#include "console/console.h"
#include "events/program_events.h"
#include "voltmon/start_options.h"

namespace voltmon {

// The meter from its first step to its end, with the options' settings (the
// start-up values without any); it ends by throwing console::ProgramEnd,
// console::Fault or console::UserBreak, or board::BoardNotFound when
// --measure finds no board (or the instrument does not start). An
// instrument, when given, is read in place of the board on the ports.
[[noreturn]] void run_voltmon(console::Console& console, board::PortIo& ports, events::ProgramEvents& listeners,
                              const StartOptions& options = {}, board::Instrument* instrument = nullptr);

}  // namespace voltmon
