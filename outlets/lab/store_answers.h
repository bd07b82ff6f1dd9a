#pragma once

#include <functional>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "outlets/lab/store_queries.h"

namespace outlets::lab {

// An answer of the store that cannot be read; what() says why.
struct UnreadableAnswer : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct RecorderChannel {
  std::string channel;     // as the store's label holds it, e.g. "0"
  std::string unit;        // empty for plain millivolts, which carry none
  double last = 0.0;       // in the unit
  double last_time = 0.0;  // of the last value, Unix seconds
  double scans = 0.0;
};

// What the store holds of one recorder's data file in a window.
struct Recorder {
  std::string host;
  std::string file;
  std::vector<RecorderChannel> channels;  // by channel
  double first_scan = 0.0;                // Unix seconds
  double last_scan = 0.0;
  double scans = 0.0;  // of the channel with the most
  double marks = 0.0;
  double noted_marks = 0.0;  // those with a note
  double alarms = 0.0;       // alarms that came on
};

// Every recorder of the recorders query's answer, by host then file.
std::vector<Recorder> read_recorders(std::string_view answer);

// Whether a recorder is recording, behind or stopped at `now`, from how long
// ago its last scan is beside its own pace of scans.
enum class RecorderState { recording, behind, stopped };
RecorderState state_of(const Recorder& recorder, double now);
std::string_view state_name(RecorderState state);

// One column of one channel: its first and last scan's time and its lowest
// and highest reading.
struct StoreColumn {
  int x = 0;
  double first = 0.0;
  double last = 0.0;
  double low = 0.0;
  double high = 0.0;
};

// From `time` (its first scan in the new meaning) on, a channel's values
// are in `unit`.
struct StoreMeaningChange {
  double time = 0.0;
  std::string unit;  // empty for millivolts
};

struct StoreChannel {
  std::string channel;
  std::string unit;                  // of its first values; empty for millivolts
  std::vector<StoreColumn> columns;  // those that hold scans, by time
  double scans = 0.0;                // in all its columns
  std::vector<StoreMeaningChange> changes;  // in the span, by time
};

// The span columns query's answer, placed on its grid, by channel. The
// store holds a channel's readings in one series per meaning, each over its
// own time: a column where one ends and the next begins is kept as two,
// one per meaning, so that none mixes units.
std::vector<StoreChannel> read_span_columns(std::string_view answer, const ColumnGrid& grid);

struct StoreMark {
  double time = 0.0;  // Unix seconds
  int number = 0;
  std::string note;  // empty: none
};

struct StoreAlarm {
  std::string channel;
  std::string kind;
  double from = 0.0;
  std::optional<double> to;  // none: still on at the span's end
};

struct SpanEvents {
  std::vector<StoreMark> marks;
  std::vector<StoreAlarm> alarms;
};

// The series of an export answer (one JSON object a line) handed over one by
// one: its labels, and its values and timestamps, two arrays of one length.
// Throws UnreadableAnswer when a line is not such a series.
using ExportedSeries = std::function<void(const nlohmann::json& metric, const nlohmann::json& values,
                                          const nlohmann::json& timestamps)>;
void read_export(std::string_view answer, const ExportedSeries& each);

// The span events export's lines: the marks, and each alarm from its coming
// on to its going off (an alarm on before the span counts from its start).
SpanEvents read_span_events(std::string_view answer, const Window& window);

}  // namespace outlets::lab
