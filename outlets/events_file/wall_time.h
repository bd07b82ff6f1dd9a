#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "console/types.h"

namespace outlets {

// "2026-03-07T10:00:00.00+01:00": ISO 8601 in the clock's hundredths, with
// the offset of the local time from UTC in minutes.
std::string iso_wall_time(const console::DateTime& t, int utc_offset_minutes);

// Seconds since 1970-01-01 00:00 UTC of a local date and time with its
// offset from UTC, and of a text that iso_wall_time wrote (none for any
// other text).
double utc_seconds(const console::DateTime& t, int utc_offset_minutes);
std::optional<double> utc_seconds_of_iso(std::string_view text);

// The offset from UTC of the machine's local time at that local date and
// time (the clocks give local time; a virtual one is read the same way).
int local_utc_offset_minutes(const console::DateTime& t);

}  // namespace outlets
