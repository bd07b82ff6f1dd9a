#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "console/types.h"

namespace event_lines {

// A moment on the wall clock as the recorder's clock gave it: its local
// time in seconds since 1970-01-01 00:00 local time, and that time's offset
// from UTC.
struct WallTime {
  double local_seconds = 0.0;
  int utc_offset_minutes = 0;
};

// The clock's local date and time, whose offset from UTC is given.
WallTime wall_time_of(const console::DateTime& t, int utc_offset_minutes);

// "2026-03-07T10:00:00.00+01:00": ISO 8601 in hundredths with the offset,
// for the moment `seconds` after `start`.
std::string wall_time_text(const WallTime& start, double seconds = 0.0);
// The same form read back; none when the text is not one.
std::optional<WallTime> parse_wall_time(std::string_view text);

// Seconds since 1970-01-01 00:00 UTC.
inline double utc_seconds(const WallTime& t) { return t.local_seconds - t.utc_offset_minutes * 60.0; }

}  // namespace event_lines
