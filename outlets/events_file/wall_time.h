#pragma once

#include <string>

#include "console/types.h"

namespace outlets {

// "2026-03-07T10:00:00.00+01:00": ISO 8601 in the clock's hundredths, with
// the offset of the local time from UTC in minutes.
std::string iso_wall_time(const console::DateTime& t, int utc_offset_minutes);

// The offset from UTC of the machine's local time at that local date and
// time (the clocks give local time; a virtual one is read the same way).
int local_utc_offset_minutes(const console::DateTime& t);

}  // namespace outlets
