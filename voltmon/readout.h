#pragma once

#include "voltmon/meter.h"

namespace voltmon {

// The fixed parts of the meter screen; leaves the cursor at row 3, column 1.
void show_meter_header(Meter& m);
// One readout line at the cursor for the latest mean reading, then the
// digital input's state; leaves the cursor at column 1 of the row below.
void show_readout_line(Meter& m);

}  // namespace voltmon
