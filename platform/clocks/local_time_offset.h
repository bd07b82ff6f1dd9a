#pragma once

#include "console/types.h"

namespace platform {

// The offset from UTC of the machine's local time at that local date and
// time (the clocks give local time; a virtual one is read the same way).
int local_utc_offset_minutes(const console::DateTime& t);

}  // namespace platform
