#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "events/program_events.h"
#include "outlets/events_file/previous_recording.h"

namespace outlets {

// The version of the events file's layout, written with each start; a
// reader meets a higher one only in a file from a newer program.
inline constexpr int events_file_format = 1;

// Where an event stands: the time of the program's clock, the recording's
// elapsed seconds and how many whole records the data file then holds.
struct EventMoment {
  std::string time;
  float elapsed = 0.0f;
  std::int64_t record = 0;
};

// What the host knows of the machine a recording runs on.
struct MachineFacts {
  std::string program;
  std::string version;
  std::string board;       // "sim" or "ports"
  std::string sim_wiring;  // the simulated board's wiring as given; empty for the default
};

// Late scans one after the other, reported as one event at the first of
// them.
struct MissedRun {
  EventMoment first;
  std::int64_t scans = 0;
  std::int64_t last_record = 0;
  float last_elapsed = 0.0f;
};

// One JSON line (without its line feed) for each event.
// A start after a recording that ended uncleanly says so, with the gap.
std::string start_line(const EventMoment& at, const events::RecordingStart& start, const MachineFacts& machine,
                       const std::optional<UncleanEnd>& previous = std::nullopt);
std::string restart_line(const EventMoment& at, const events::RecordingSettings& settings);
std::string mark_line(const EventMoment& at, const events::Mark& mark);
std::string alarm_line(const EventMoment& at, const events::AlarmChange& change);
std::string missed_line(const MissedRun& run);
std::string end_line(const EventMoment& at, const events::RecordingEnd& end);

}  // namespace outlets
