#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "events/program_events.h"
#include "quantities/channel_meaning.h"

// One event as a line of the events file (NAME.events beside the data file
// NAME): what happened, where in the recording and when. The recorder writes
// the lines, the viewer reads them back.
namespace event_lines {

// The version of the file's layout, written with each start; a reader meets
// a higher one only in a file from a newer program.
inline constexpr int newest_format = 1;

// Where an event stands: the wall time of the program's clock, the
// recording's elapsed seconds (kept to hundredths) and how many whole
// records the data file then holds.
struct Moment {
  std::string time;  // "2026-03-07T10:00:00.00+01:00"
  double elapsed = 0.0;
  std::int64_t record = 0;
  bool operator==(const Moment&) const = default;
};

// What the host knows of the machine a recording runs on.
struct MachineFacts {
  std::string program;
  std::string version;
  std::string board;       // "sim", "ports" or "sigrok"
  std::string sim_wiring;  // the simulated board's wiring as given; empty for the default
  std::string device = {};  // with "sigrok": the instrument as given after "sigrok:"
  bool operator==(const MachineFacts&) const = default;
};

// Full scales and indexes are kept to the data file's decimals of a
// millivolt.
struct Start {
  Moment at;
  int format = newest_format;
  MachineFacts machine;
  events::RecordingSettings settings;
  std::string data_file;  // its name as UTF-8
  std::uint64_t data_file_bytes_before = 0;
  // The recording before this one in the same files ended without its end
  // event (a crash, a kill, a power cut), this many seconds before this
  // start.
  std::optional<double> unclean_gap;
  bool operator==(const Start&) const = default;
};

// The chart's settings changed; the board's address and clock are the
// start's and are not told again.
struct Restart {
  Moment at;
  events::RecordingSettings settings;
  bool operator==(const Restart&) const = default;
};

// A mark placed from outside the program may have a note; a key's has
// none, and its line no note member.
struct MarkPlaced {
  Moment at;
  int mark = 0;
  std::int64_t scan = 0;
  std::string note = {};
  bool operator==(const MarkPlaced&) const = default;
};

// The change's elapsed time is its moment's.
struct AlarmChanged {
  Moment at;
  events::AlarmChange change;
  bool operator==(const AlarmChanged&) const = default;
};

// Late scans one after the other, told as one event at the first of them.
struct Missed {
  Moment at;
  std::int64_t scans = 0;
  std::int64_t last_record = 0;
  double last_elapsed = 0.0;
  bool operator==(const Missed&) const = default;
};

// A recorded channel measures something else from this scan on (a meter's
// rotary switch): its meaning with the channel's scaling.
struct MeaningChanged {
  Moment at;
  int channel = 0;
  std::int64_t scan = 0;
  quantities::ChannelMeaning meaning;
  bool operator==(const MeaningChanged&) const = default;
};

struct Ended {
  Moment at;
  // None when the line names no cause this program knows (a newer
  // program's) or none at all.
  std::optional<events::EndCause> cause;
  std::string message;  // a fault's; told only with events::EndCause::fault
  // The data file's size at the end: a start on a file of this size takes
  // the end's record as the count of the records before it.
  std::optional<std::uint64_t> data_file_bytes = std::nullopt;
  bool operator==(const Ended&) const = default;
};

// An event of a newer program, or one that tells too little to be taken:
// read, and passed over.
struct OtherEvent {
  Moment at;
  std::string event;
  bool operator==(const OtherEvent&) const = default;
};

using EventLine = std::variant<Start, Restart, MarkPlaced, AlarmChanged, Missed, MeaningChanged, Ended, OtherEvent>;

// The event's name in its line: "start", "restart", "mark", "alarm",
// "missed", "meaning", "end" or a newer program's.
std::string_view event_name(const EventLine& line);
const Moment& moment_of(const EventLine& line);

// NAME.events for the data file NAME.
inline std::string events_file_path(const std::string& data_file_path) { return data_file_path + ".events"; }

}  // namespace event_lines
