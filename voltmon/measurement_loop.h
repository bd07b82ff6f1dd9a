#pragma once

#include "voltmon/meter.h"

namespace voltmon {

// Measures without end: one averaged block, one readout line and one look at
// the keyboard per pass. The program ends from the menu.
[[noreturn]] void run_measurement_loop(Meter& m);

}  // namespace voltmon
