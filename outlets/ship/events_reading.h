#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "outlets/ship/line_protocol.h"

namespace outlets::ship {

// A mark or an alarm change as the store's line, and the end of its line in
// the events file.
struct EventStoreLine {
  std::string text;
  std::uint64_t end = 0;
};

// A recording's start as the events file tells it: where its records begin
// in the data file, its wall-clock start, the channels it records and what
// they mean.
struct RecordingStartTime {
  std::uint64_t data_offset = 0;
  std::int64_t start_ms = 0;
  std::array<bool, 2> channels{};
  RecordLineWriter record_lines;  // its records' lines, after its channels' meanings
};

// The events file read line by line: the recordings' starts, which give the
// data file's records their wall-clock times, and the marks and alarm
// changes as lines for the store.
class EventsReading {
 public:
  // Takes the whole lines at the start of text, which begins at `offset` in
  // the file; the marks and alarms of those that begin at or after
  // `ship_from` are added to `out` as the store's lines. Returns the bytes
  // taken.
  std::size_t take(std::string_view text, std::uint64_t offset, std::uint64_t ship_from, const SeriesTags& tags,
                   std::vector<EventStoreLine>& out);
  // The recording whose records hold the data file's byte at offset; none
  // before the first start.
  const RecordingStartTime* start_of(std::uint64_t data_offset) const;
  // Lines that could not be read (each passed over).
  std::int64_t damaged_lines() const { return damaged_; }

 private:
  std::string line_of(std::string_view line, bool shipped, const SeriesTags& tags);

  std::vector<RecordingStartTime> starts_;
  std::int64_t damaged_ = 0;
};

}  // namespace outlets::ship
