#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "chartview/recordings.h"

namespace chartview {

// A moment on the wall clock as the recorder's clock gave it: its local
// time in seconds since 1970-01-01 00:00 local time, and that time's offset
// from UTC.
struct WallTime {
  double local_seconds = 0.0;
  int utc_offset_minutes = 0;
};

// "2026-03-07T10:00:00.00+01:00"; none when the text is not one.
std::optional<WallTime> parse_wall_time(std::string_view text);
// The same form, in hundredths, for a moment `seconds` after `start`.
std::string wall_time_text(const WallTime& start, double seconds);

// Where an event stands in its recording: after how many of the
// recording's records it came (0: before the first), and at what elapsed
// time.
struct EventPlace {
  std::int64_t records = 0;
  double elapsed = 0.0;
};

struct MarkEvent {
  EventPlace place;
  int number = 0;
};

// An alarm that came on and went off (none: on to the recording's last
// record, which ended without saying so).
struct AlarmSpan {
  int channel = 0;
  std::string kind;
  EventPlace from;
  std::optional<EventPlace> to;
};

// What the events file tells of one recording: where its records start in
// the data file, when it started, and what happened during it.
struct RecordingEvents {
  std::uint64_t data_file_offset = 0;
  WallTime start;
  std::vector<MarkEvent> marks;
  std::vector<EventPlace> restarts;
  std::vector<AlarmSpan> alarms;
};

// An events file read as far as it is sound; `warning` says, in one line,
// why reading stopped before the end.
struct EventsLog {
  std::vector<RecordingEvents> recordings;
  std::string warning;
};

EventsLog parse_events_log(std::string_view text);

// NAME.events for the data file NAME, when there is one; nothing when the
// file does not exist.
std::optional<EventsLog> read_events_log(const std::string& data_file_path);

// The events of the recording whose records start where the events say;
// none without events or when they tell nothing of it.
const RecordingEvents* events_of(const EventsLog* events, const Recording& recording);

}  // namespace chartview
