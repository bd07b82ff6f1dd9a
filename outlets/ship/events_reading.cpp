/*
 * Reads the events file into a list of recordings, in the order their start lines come: a start
 * appends a recording, a restart or a changed meaning appends a meaning to the last one, and an
 * end sets its data end. Every whole line updates this state, even those before the point shipping
 * resumes from, while only marks and alarm changes from that point become store lines. Records are
 * placed by binary search: on data offset for their recording, and on line for its meaning.
 */
#include "outlets/ship/events_reading.h"

#include <algorithm>
#include <cmath>
#include <variant>

#include "event_lines/line_reading.h"
#include "event_lines/wall_time.h"

namespace outlets::ship {

const RecordsMeaning& RecordingTold::meaning_at(std::optional<std::int64_t> line) const {
  if (!line || !meaning_changes()) return meanings.front();
  const auto after = std::upper_bound(meanings.begin(), meanings.end(), *line,
                                      [](std::int64_t at, const RecordsMeaning& m) { return at < m.from_line; });
  return after == meanings.begin() ? meanings.front() : *(after - 1);
}

std::size_t EventsReading::take(std::string_view text, std::uint64_t offset, std::uint64_t ship_from,
                                const SeriesTags& tags, std::vector<EventStoreLine>& out) {
  std::size_t start = 0;
  for (std::size_t end = text.find('\n'); end != std::string_view::npos; end = text.find('\n', start)) {
    // A line counts as shipped by where it begins; its store line ends at the byte after its
    // newline, where the events offset can stand once the store acknowledges it.
    std::string line = line_of(text.substr(start, end - start), offset + start >= ship_from, tags);
    if (!line.empty()) out.push_back({std::move(line), offset + end + 1});
    start = end + 1;
  }
  // A last line without its newline is left for a later call with more text.
  return start;
}

void EventsReading::take_start(const event_lines::Start& start, const SeriesTags& tags) {
  const auto wall = event_lines::parse_wall_time(start.at.time);
  if (!wall) {
    ++damaged_;
    return;
  }
  RecordingTold& recording = recordings_.emplace_back();
  recording.data_offset = start.data_file_bytes_before;
  recording.first_line = start.at.record;
  // The wall time less the elapsed seconds: at 1000.5 s with 2.5 s elapsed, the recording began at
  // 998000 ms.
  recording.start_ms = std::llround(event_lines::utc_seconds(*wall) * 1000.0 - start.at.elapsed * 1000.0);
  const events::RecordingSettings& settings = start.settings;
  recording.meanings.push_back(
      {start.at.record, settings.channel_on, settings.meanings, RecordLineWriter(tags, settings.meanings)});
}

// Records from the line on mean what the recording now says; a restart
// that changes nothing adds nothing.
void EventsReading::change_meaning(std::int64_t from_line, std::array<bool, 2> channels,
                                   const quantities::ChannelMeanings& meanings, const SeriesTags& tags) {
  // A change that comes before any start, or after the last recording's end, is dropped.
  if (recordings_.empty() || recordings_.back().data_end) return;
  std::vector<RecordsMeaning>& told = recordings_.back().meanings;
  if (told.back().channels == channels && told.back().meanings == meanings) return;
  // Kept at or after the last meaning's line, so that the meanings stay sorted for meaning_at.
  if (from_line < told.back().from_line) from_line = told.back().from_line;
  told.push_back({from_line, channels, meanings, RecordLineWriter(tags, meanings)});
}

std::string EventsReading::line_of(std::string_view line, bool shipped, const SeriesTags& tags) {
  std::string out;
  const auto read = event_lines::read_event_line(line);
  const auto* event = std::get_if<event_lines::EventLine>(&read);
  if (event == nullptr) {
    ++damaged_;
    return out;
  }
  if (const auto* start = std::get_if<event_lines::Start>(event)) {
    take_start(*start, tags);
    return out;
  }
  // Lines before the first start have no recording to change or to time them.
  if (recordings_.empty()) return out;
  const RecordsMeaning& now = recordings_.back().meanings.back();
  if (const auto* restart = std::get_if<event_lines::Restart>(event)) {
    change_meaning(restart->at.record, restart->settings.channel_on, restart->settings.meanings, tags);
  } else if (const auto* change = std::get_if<event_lines::MeaningChanged>(event)) {
    quantities::ChannelMeanings meanings = now.meanings;
    meanings[static_cast<std::size_t>(change->channel)] = change->meaning;
    change_meaning(change->at.record, now.channels, meanings, tags);
  } else if (const auto* ended = std::get_if<event_lines::Ended>(event)) {
    if (!recordings_.back().data_end) recordings_.back().data_end = ended->data_file_bytes;
  }
  // Lines before ship_from have still changed the recordings above; only their store lines are
  // left out.
  if (!shipped) return out;
  const std::int64_t start_ms = recordings_.back().start_ms;
  if (const auto* mark = std::get_if<event_lines::MarkPlaced>(event)) {
    append_mark_line(out, tags, mark->mark, mark->scan, mark->note, timestamp_ms(start_ms, mark->at.elapsed));
  } else if (const auto* alarm = std::get_if<event_lines::AlarmChanged>(event)) {
    append_alarm_line(out, tags, alarm->change, timestamp_ms(start_ms, alarm->at.elapsed));
  }
  return out;
}

const RecordingTold* EventsReading::recording_at(std::uint64_t data_offset) const {
  // Starts come in the order of their offsets; a later one at the same
  // offset (a start that wrote no record) wins.
  const auto after = std::upper_bound(recordings_.begin(), recordings_.end(), data_offset,
                                      [](std::uint64_t offset, const RecordingTold& r) {
                                        return offset < r.data_offset;
                                      });
  // With starts at 0 (ended at 500) and at 800, offset 600 finds the first recording, but it is at
  // or past that one's end, so none.
  if (after == recordings_.begin()) return nullptr;
  const RecordingTold& recording = *(after - 1);
  if (recording.data_end && data_offset >= *recording.data_end) return nullptr;
  return &recording;
}

std::optional<std::uint64_t> EventsReading::start_awaited_from() const {
  if (recordings_.empty()) return 0;
  return recordings_.back().data_end;
}

bool EventsReading::starts_from(std::uint64_t data_offset) const {
  // Only the last recording is checked, since starts come in offset order and it names the
  // greatest offset.
  return !recordings_.empty() && recordings_.back().data_offset >= data_offset;
}

}  // namespace outlets::ship
