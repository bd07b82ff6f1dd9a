#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

// Where an event stands in the data file: how many whole records it then
// held, so the event came after record `record` (numbered from 1) and before
// the next.
struct RecordingStartEvent {
  std::int64_t record = 0;
  WallTime time;
};

struct MarkEvent {
  std::int64_t record = 0;
  int number = 0;
  double elapsed = 0.0;
};

// An alarm that came on after record `from` and went off after record `to`
// (none: still on when the file ends).
struct AlarmSpan {
  int channel = 0;
  std::string kind;
  std::int64_t from = 0;
  std::optional<std::int64_t> to;
};

// What an events file tells about the recordings of its data file, read as
// far as it is sound; `warning` says, in one line, why reading stopped
// before the end.
struct EventsLog {
  std::vector<RecordingStartEvent> starts;
  std::vector<std::int64_t> restarts;
  std::vector<MarkEvent> marks;
  std::vector<AlarmSpan> alarms;
  std::string warning;
};

EventsLog parse_events_log(std::string_view text);

// NAME.events for the data file NAME, when there is one; nothing when the
// file does not exist.
std::optional<EventsLog> read_events_log(const std::string& data_file_path);

}  // namespace chartview
