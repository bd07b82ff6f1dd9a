#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "outlets/lab/store_queries.h"

namespace outlets::lab {

// One column of readings: a channel's series, and its name in the header
// as a data file's CSV names it ("ch0_mV"; "ch1_bar" beside "ch1_mV" for a
// scaled channel; "ch0_degC" for one recorded in degrees Celsius).
struct CsvColumn {
  std::string channel;
  std::string series = "chartrec_reading_mv";
  std::string header;
};

// One recorder's span as CSV, read from the store an hour of scans at a
// time as the text is taken, so that a month costs little memory: the header
// time_s,ch0_mV[,ch1_mV],wall_time,mark (with a channel's columns named for
// its units where it is not in plain millivolts), then one line per scan
// with its time in Unix seconds, its readings (each number in the fewest
// digits that give it back), its wall time in UTC and the marks placed at
// it, if any, each with its note. Whoever holds it asks the store each next question and
// hands it the answer.
class StoreCsv {
 public:
  explicit StoreCsv(SpanRequest request);

  // The next question for the store; none once everything has been given.
  std::optional<std::string> next_path() const;
  // Appends the text of the store's answer to that question. Throws
  // UnreadableAnswer when it cannot be read: the text is then not whole.
  void take_answer(std::string_view answer, std::string& text);

 private:
  void write_header(std::string_view answer, std::string& text);

  SpanRequest request_;
  std::vector<CsvColumn> columns_;
  long long next_ms_ = 0;               // the first millisecond not yet given
  long long end_ms_ = 0;                // the span's last
  bool header_given_ = false;
};

// What the store holds of a recorder between two instants (both inside), in
// milliseconds; and the channels its readings have in the span.
std::string scans_export_path(const SpanRequest& request, long long from_ms, long long to_ms);
std::string channels_path(const SpanRequest& request);

// The columns of a series answer, by channel, each channel's recorded
// numbers before its scaled values.
std::vector<CsvColumn> read_columns(std::string_view answer);

// The CSV lines of one export answer of readings and marks, by time.
std::string csv_lines(std::string_view answer, const std::vector<CsvColumn>& columns);

}  // namespace outlets::lab
