#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "events/program_events.h"

namespace outlets::web {

// The texts of a Server-Sent Events stream (text/event-stream), each a
// whole event ending in its blank line.

// A scan; its id is its number in the recording.
std::string scan_event(const events::Scan& scan);
// A meter readout line; its id is its place among those the streams were sent.
std::string reading_event(const events::MeterReading& reading, std::int64_t id);
// The program's state, as /status gives it.
std::string state_event(std::string_view status_json);
// Ids the stream cannot send any more; the event takes the last of them as
// its id, so that a client that comes back goes on after them.
std::string gap_event(std::int64_t skipped, std::int64_t last_skipped_id);
std::string mark_event(const events::Mark& mark);
std::string alarm_event(const events::AlarmChange& change);
// Keeps proxies from closing a quiet stream.
std::string_view keep_alive_comment();
// First of every stream: how soon a client reconnects, in milliseconds.
std::string retry_field(int milliseconds);

}  // namespace outlets::web
