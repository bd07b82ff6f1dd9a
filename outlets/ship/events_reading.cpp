#include "outlets/ship/events_reading.h"

#include <algorithm>
#include <cmath>
#include <variant>

#include "event_lines/line_reading.h"
#include "event_lines/wall_time.h"

namespace outlets::ship {

std::size_t EventsReading::take(std::string_view text, std::uint64_t offset, std::uint64_t ship_from,
                                const SeriesTags& tags, std::vector<EventStoreLine>& out) {
  std::size_t start = 0;
  for (std::size_t end = text.find('\n'); end != std::string_view::npos; end = text.find('\n', start)) {
    std::string line = line_of(text.substr(start, end - start), offset + start >= ship_from, tags);
    if (!line.empty()) out.push_back({std::move(line), offset + end + 1});
    start = end + 1;
  }
  return start;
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
    const auto wall = event_lines::parse_wall_time(start->at.time);
    if (!wall) {
      ++damaged_;
      return out;
    }
    const auto ms = std::llround(event_lines::utc_seconds(*wall) * 1000.0 - start->at.elapsed * 1000.0);
    starts_.push_back({start->data_file_bytes_before, ms, start->settings.channel_on,
                       RecordLineWriter(tags, start->settings.meanings)});
    return out;
  }
  if (!shipped || starts_.empty()) return out;
  const std::int64_t start_ms = starts_.back().start_ms;
  if (const auto* mark = std::get_if<event_lines::MarkPlaced>(event)) {
    append_mark_line(out, tags, mark->mark, mark->scan, timestamp_ms(start_ms, mark->at.elapsed));
  } else if (const auto* alarm = std::get_if<event_lines::AlarmChanged>(event)) {
    append_alarm_line(out, tags, alarm->change, timestamp_ms(start_ms, alarm->at.elapsed));
  }
  return out;
}

const RecordingStartTime* EventsReading::start_of(std::uint64_t data_offset) const {
  // Starts come in the order of their offsets; a later one at the same
  // offset (a start that wrote no record) wins.
  const auto after = std::upper_bound(starts_.begin(), starts_.end(), data_offset,
                                      [](std::uint64_t offset, const RecordingStartTime& s) { return offset < s.data_offset; });
  if (after == starts_.begin()) return nullptr;
  return &*(after - 1);
}

}  // namespace outlets::ship
