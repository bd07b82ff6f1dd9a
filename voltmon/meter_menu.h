#pragma once

#include "voltmon/meter.h"

namespace voltmon {

// The settings menu, a loop of draw, select, act. Returns only when the user
// resumes, with the meter screen drawn again; exiting ends the program.
void run_meter_menu(Meter& m);
// The meter's only way to end: a cleared screen with the cursor at row 23.
[[noreturn]] void exit_meter(Meter& m);

}  // namespace voltmon
