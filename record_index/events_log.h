#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "record_index/recordings.h"
#include "event_lines/event_line.h"
#include "event_lines/wall_time.h"
#include "quantities/channel_meaning.h"

namespace record_index {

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
  std::string note = {};  // empty: none
};

// An alarm that came on and went off (none: on to the recording's last
// record, which ended without saying so).
struct AlarmSpan {
  int channel = 0;
  std::string kind;
  EventPlace from;
  std::optional<EventPlace> to;
};

// A channel that measures something else from here on (a meter's rotary
// switch): its readings before and after are not comparable.
struct MeaningChangeEvent {
  EventPlace place;
  int channel = 0;
  quantities::ChannelMeaning meaning;
};

// What the events file tells of one recording: where its records start in
// the data file, when it started, and what happened during it.
struct RecordingEvents {
  std::uint64_t data_file_offset = 0;
  event_lines::WallTime start;
  // What the recording started with, and the board it read ("sim",
  // "ports" or "sigrok", with the instrument as given).
  events::RecordingSettings settings;
  std::string board;
  std::string device;
  // The recorder came back: the recording before this one ended without
  // its end event (a crash, a kill, a power cut), this many seconds before
  // this one started.
  std::optional<double> back_after;
  std::vector<MarkEvent> marks;
  std::vector<EventPlace> restarts;
  std::vector<AlarmSpan> alarms;
  std::vector<MeaningChangeEvent> meaning_changes;
};

// An events file read as far as it is sound; `warning` says, in one line,
// why reading stopped before the end.
struct EventsLog {
  std::vector<RecordingEvents> recordings;
  std::string warning;
};

// Reads an events file's lines into one log as they come, each line once;
// stops for good at the first line that is not sound.
class EventsLogReader {
 public:
  // Takes the whole lines at the start of text (each ended by a line feed)
  // and returns how many bytes they hold.
  std::size_t take(std::string_view text);
  // The file ends with what was left after the last line taken: a line
  // without its end was cut short.
  void finish(std::string_view rest);
  const EventsLog& log() const { return log_; }

 private:
  void take_line(std::string_view text, std::size_t number);
  RecordingEvents& current() { return log_.recordings.back(); }
  void take_event(const event_lines::Start& start);
  void take_event(const event_lines::Restart& restart);
  void take_event(const event_lines::MarkPlaced& mark);
  void take_event(const event_lines::AlarmChanged& alarm);
  void take_event(const event_lines::Ended& ended);
  void take_event(const event_lines::MeaningChanged& change);
  // Events that the view does not show.
  void take_event(const event_lines::Missed&) {}
  void take_event(const event_lines::OtherEvent&) {}
  EventPlace place_of(const event_lines::Moment& at) const;
  AlarmSpan* open_alarm(int channel, const std::string& kind);

  EventsLog log_;
  std::size_t lines_ = 0;
  std::int64_t start_record_ = 0;
};

// A whole events file's text.
EventsLog parse_events_log(std::string_view text);

// The events of the recording whose records start where the events say;
// none without events or when they tell nothing of it.
const RecordingEvents* events_of(const EventsLog* events, const Recording& recording);

// What the numbers of each of the recording's data columns mean, by column:
// the meaning its start gave the channel that column holds (the channels
// recorded, in order), else plain millivolts, as in a file written before
// channels had meanings.
quantities::ChannelMeanings column_meanings(const Recording& recording, const RecordingEvents* told);

// The data column that holds a channel's readings; none where the channel
// was not recorded or the columns tell nothing sure.
std::optional<std::size_t> data_column(const Recording& recording, const RecordingEvents& told, int channel);

// Each data column's meaning at the recording's record `record`: the
// start's, as each meaning change at or before that record left it.
quantities::ChannelMeanings meanings_at(const Recording& recording, const RecordingEvents* told, std::size_t record);

}  // namespace record_index
