/*
 * Turns an events file's text into an EventsLog and answers questions about it. take splits off
 * whole lines ended by a line feed, read_event_line parses each one, and std::visit hands it to
 * the take_event overload for its type, which adds to the newest recording. A Start opens a new
 * RecordingEvents and fixes the record that later places count from. The first unsound line sets
 * warning, and nothing after it is taken. The free functions match the log's entries to indexed
 * recordings by data-file offset and map channel settings onto data columns and their meanings.
 */
#include "record_index/events_log.h"

#include <array>
#include <variant>

#include "event_lines/line_reading.h"
#include "events/alarm.h"

namespace record_index {
namespace {

std::string unsound(std::string_view why, std::size_t line) {
  return "events file " + std::string(why) + " line " + std::to_string(line) + "; read up to there";
}

}  // namespace

std::size_t EventsLogReader::take(std::string_view text) {
  std::size_t taken = 0;
  while (log_.warning.empty()) {
    const std::size_t end = text.find('\n', taken);
    if (end == std::string_view::npos) break;
    take_line(text.substr(taken, end - taken), ++lines_);
    taken = end + 1;
  }
  return taken;
}

// Leftover bytes mean the last line was cut short; the warning names the line after the last one
// numbered, unless an earlier fault has already set one.
void EventsLogReader::finish(std::string_view rest) {
  if (!rest.empty() && log_.warning.empty()) log_.warning = unsound("ends inside", lines_ + 1);
}

void EventsLogReader::take_line(std::string_view text, std::size_t number) {
  const auto read = event_lines::read_event_line(text);
  // Setting warning here also ends the loop in take, so no later line is read.
  if (const auto* fault = std::get_if<event_lines::LineFault>(&read)) {
    log_.warning = unsound(*fault == event_lines::LineFault::newer_format ? "from a newer chartrec at" : "damaged at",
                           number);
    return;
  }
  const event_lines::EventLine& line = std::get<event_lines::EventLine>(read);
  // Events before the first start belong to no recording.
  if (log_.recordings.empty() && !std::holds_alternative<event_lines::Start>(line)) return;
  std::visit([this](const auto& event) { take_event(event); }, line);
}

// Records count from the last Start's record: a moment at record 1050 after a start at record 1000
// is placed at 50.
EventPlace EventsLogReader::place_of(const event_lines::Moment& at) const {
  return {at.record - start_record_, at.elapsed};
}

void EventsLogReader::take_event(const event_lines::Start& start) {
  start_record_ = start.at.record;
  const std::optional<event_lines::WallTime> time = event_lines::parse_wall_time(start.at.time);
  RecordingEvents& told = log_.recordings.emplace_back();
  told.data_file_offset = start.data_file_bytes_before;
  // A start time that does not parse leaves a default WallTime.
  told.start = time.value_or(event_lines::WallTime{});
  told.settings = start.settings;
  told.board = start.machine.board;
  told.device = start.machine.device;
  told.back_after = start.unclean_gap;
}

void EventsLogReader::take_event(const event_lines::Restart& restart) {
  current().restarts.push_back(place_of(restart.at));
}

void EventsLogReader::take_event(const event_lines::MarkPlaced& mark) {
  // Marks numbered outside 1 to 9 are dropped.
  if (mark.mark >= 1 && mark.mark <= 9) current().marks.push_back({place_of(mark.at), mark.mark, mark.note});
}

void EventsLogReader::take_event(const event_lines::AlarmChanged& alarm) {
  const events::AlarmChange& change = alarm.change;
  const std::string kind(events::alarm_kind_name(change.kind));
  // An alarm already open for this channel and kind is not opened a second time, and an alarm
  // going off with none open is ignored.
  AlarmSpan* open = open_alarm(change.channel, kind);
  if (change.active && !open) current().alarms.push_back({change.channel, kind, place_of(alarm.at), std::nullopt});
  if (!change.active && open) open->to = place_of(alarm.at);
}

void EventsLogReader::take_event(const event_lines::MeaningChanged& change) {
  current().meaning_changes.push_back({place_of(change.at), change.channel, change.meaning});
}

// Looks only in the current recording and returns the first span on this channel and kind that has
// no end.
AlarmSpan* EventsLogReader::open_alarm(int channel, const std::string& kind) {
  for (AlarmSpan& span : current().alarms) {
    if (!span.to && span.channel == channel && span.kind == kind) return &span;
  }
  return nullptr;
}

// A recording's end ends every alarm still on; one that ended without
// telling it leaves them on to its last record.
void EventsLogReader::take_event(const event_lines::Ended& ended) {
  for (AlarmSpan& span : current().alarms) {
    if (!span.to) span.to = place_of(ended.at);
  }
}

EventsLog parse_events_log(std::string_view text) {
  EventsLogReader reader;
  reader.finish(text.substr(reader.take(text)));
  return reader.log();
}

// A recording with no blocks has no offset to match; when several entries share the offset, the
// first one wins.
const RecordingEvents* events_of(const EventsLog* events, const Recording& recording) {
  if (!events || recording.blocks().empty()) return nullptr;
  for (const RecordingEvents& told : events->recordings) {
    if (told.data_file_offset == recording.blocks().front().offset) return &told;
  }
  return nullptr;
}

// Columns are filled in channel order from the channels switched on. Example: with only channel 1
// on, column 0 gets channel 1's meaning. The bound check keeps writes inside the array.
quantities::ChannelMeanings column_meanings(const Recording& recording, const RecordingEvents* told) {
  quantities::ChannelMeanings meanings{};
  if (!told) return meanings;
  std::size_t column = 0;
  for (std::size_t channel = 0; channel < meanings.size(); ++channel) {
    if (!told->settings.channel_on[channel]) continue;
    if (column < meanings.size()) meanings[column] = told->settings.meanings[channel];
    ++column;
  }
  // Channels that do not match the file's columns tell nothing sure.
  if (column != static_cast<std::size_t>(recording.channels)) return quantities::ChannelMeanings{};
  return meanings;
}

// With both channels on, channel 1 is column 1; with only channel 1 on, it is column 0. The result
// is none when the number of channels switched on differs from the file's column count.
std::optional<std::size_t> data_column(const Recording& recording, const RecordingEvents& told, int channel) {
  const std::array<bool, 2>& on = told.settings.channel_on;
  if ((on[0] ? 1 : 0) + (on[1] ? 1 : 0) != recording.channels) return std::nullopt;
  if (channel < 0 || channel > 1 || !on[std::size_t(channel)]) return std::nullopt;
  return channel == 1 && on[0] ? 1 : 0;
}

quantities::ChannelMeanings meanings_at(const Recording& recording, const RecordingEvents* told, std::size_t record) {
  quantities::ChannelMeanings meanings = column_meanings(recording, told);
  if (!told) return meanings;
  for (const MeaningChangeEvent& change : told->meaning_changes) {
    const std::optional<std::size_t> column = data_column(recording, *told, change.channel);
    // Changes apply in log order, so the last one at or before the record wins for its column; a
    // change placed exactly at the record counts.
    if (column && change.place.records <= static_cast<std::int64_t>(record)) meanings[*column] = change.meaning;
  }
  return meanings;
}

}  // namespace record_index
