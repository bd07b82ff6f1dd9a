#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "event_lines/event_line.h"
#include "outlets/ship/line_protocol.h"

namespace outlets::ship {

// A mark or an alarm change as the store's line, and the end of its line in
// the events file.
struct EventStoreLine {
  std::string text;
  std::uint64_t end = 0;
};

// What a recording's records are from one line of the data file on: the
// channels recorded and what each one's numbers mean, as the store's lines.
struct RecordsMeaning {
  std::int64_t from_line = 0;  // the data file's lines before the first record it holds
  std::array<bool, 2> channels{};
  quantities::ChannelMeanings meanings{};
  RecordLineWriter record_lines;
};

// A recording as the events file tells it: where its records begin in the
// data file (and, once it has ended, where they end), its wall-clock start,
// and what its records mean, from its start and from each change on.
struct RecordingTold {
  std::uint64_t data_offset = 0;
  std::optional<std::uint64_t> data_end;
  std::int64_t first_line = 0;  // the data file's lines before its first record
  std::int64_t start_ms = 0;
  std::vector<RecordsMeaning> meanings;  // never empty

  bool meaning_changes() const { return meanings.size() > 1; }
  // The meaning of the record at the data file's line (counted from 0);
  // the first one when the line is not known, as no change then came.
  const RecordsMeaning& meaning_at(std::optional<std::int64_t> line) const;
};

// The events file read line by line: the recordings' starts, ends and
// changes of meaning, which give the data file's records their wall-clock
// times and their lines, and the marks and alarm changes as lines for the
// store.
class EventsReading {
 public:
  // Takes the whole lines at the start of text, which begins at `offset` in
  // the file; the marks and alarms of those that begin at or after
  // `ship_from` are added to `out` as the store's lines. Returns the bytes
  // taken.
  std::size_t take(std::string_view text, std::uint64_t offset, std::uint64_t ship_from, const SeriesTags& tags,
                   std::vector<EventStoreLine>& out);
  // The recording whose records hold the data file's byte at offset; none
  // where no start covers it: before the first start, and from a
  // recording's end to the next start.
  const RecordingTold* recording_at(std::uint64_t data_offset) const;
  // Where records that no start covers may yet be covered by a start line
  // still to be written: from the last recording's end, or from the file's
  // start before any start at all; none while the last recording goes on.
  // A recorder writes a recording's lines only once it has counted the
  // records before it, and gives them up when it is stopped first.
  std::optional<std::uint64_t> start_awaited_from() const;
  // Whether a start line names a data offset at or after this one.
  bool starts_from(std::uint64_t data_offset) const;
  // Lines that could not be read (each passed over).
  std::int64_t damaged_lines() const { return damaged_; }

 private:
  std::string line_of(std::string_view line, bool shipped, const SeriesTags& tags);
  void take_start(const event_lines::Start& start, const SeriesTags& tags);
  void change_meaning(std::int64_t from_line, std::array<bool, 2> channels,
                      const quantities::ChannelMeanings& meanings, const SeriesTags& tags);

  std::vector<RecordingTold> recordings_;
  std::int64_t damaged_ = 0;
};

}  // namespace outlets::ship
