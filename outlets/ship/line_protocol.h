#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "events/program_events.h"
#include "quantities/channel_meaning.h"

// The store's line protocol (InfluxDB's, which VictoriaMetrics takes): one
// line per value, its measurement and tags, its fields, a timestamp in
// milliseconds since 1970 UTC.
namespace outlets::ship {

// What tells one recorder's series from another's.
struct SeriesTags {
  std::string host;
  std::string file;  // the data file's name
};

// A data file's record as text: the elapsed time and the readings, each as
// the file wrote it.
struct RecordFields {
  double elapsed = 0.0;
  std::array<double, 2> millivolts{};
  int readings = 0;
};

// The record one line holds (its LF removed), read as the other readers of
// data files read it; none when the line is not a record.
std::optional<RecordFields> record_fields(std::string_view line);

// The milliseconds since 1970 UTC of a moment `elapsed` seconds after a
// start, the elapsed time taken to the millisecond.
std::int64_t timestamp_ms(std::int64_t start_ms, double elapsed);

// One "chartrec" line per reading, its channel the one of `channels` that
// recorded it (a record of one reading is of the one channel switched on).
// Returns how many lines were appended.
int append_record_lines(std::string& out, const SeriesTags& tags, const RecordFields& record,
                        const std::array<bool, 2>& channels, std::int64_t ms);

// The same lines for one recording's records, their series' text made
// once. A channel of plain millivolts (a voltage in mV, unscaled) has the
// lines above; any other is told apart by the tags `quantity` and `unit`
// (the unit its value is shown in), its recorded number's field is named
// after its unit (`reading_degC`; `reading_mv` for millivolts), and a
// scaled channel's value follows as the field `scaled`.
class RecordLineWriter {
 public:
  explicit RecordLineWriter(const SeriesTags& tags, const quantities::ChannelMeanings& meanings = {});
  int append(std::string& out, const RecordFields& record, const std::array<bool, 2>& channels,
             std::int64_t ms) const;

 private:
  std::array<std::string, 2> heads_;  // each channel's series and field name
  quantities::ChannelMeanings meanings_;
};
// A mark's note, where it has one, is the tag `note`: the store keeps a
// tag's text as a label, while a string field would reach it as a number.
void append_mark_line(std::string& out, const SeriesTags& tags, int mark, std::int64_t scan, std::string_view note,
                      std::int64_t ms);
void append_alarm_line(std::string& out, const SeriesTags& tags, const events::AlarmChange& change, std::int64_t ms);

}  // namespace outlets::ship
