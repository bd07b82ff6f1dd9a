#pragma once

#include <string>
#include <string_view>

namespace outlets::lab {

// A span of wall-clock time in Unix seconds.
struct Window {
  double from = 0.0;
  double to = 0.0;
};

// One recorder's data file over a span, cut into equal columns.
struct SpanRequest {
  std::string host;
  std::string file;
  Window window;
  int columns = 1;
};

// Text as a quoted string of the store's query language, so that a host or
// file name can never end the string and add to the query.
std::string promql_string(std::string_view text);

// Every byte but the unreserved ones percent-encoded, for a URL's query.
std::string url_encoded(std::string_view text);

// Where a span's columns lie: column k holds the samples after
// origin + k * step and up to origin + (k + 1) * step, the span's first and
// last instant both inside, in no more columns than asked. The origin is a
// whole number of steps, as the store keeps its answers for reuse: a span
// shown again, or moved at the same zoom, is answered from them.
struct ColumnGrid {
  double origin = 0.0;     // Unix seconds
  long long step_ms = 1;   // whole milliseconds, at least one
  int columns = 1;
  // The column a point of the store's answer at this time stands for; -1
  // when none.
  int column_ending_at(double seconds) const;
};
ColumnGrid column_grid(const SpanRequest& request);

// The paths with queries, below the store's base URL, that ask:
// - every recorder's channels that have readings in the window, with the
//   last reading, the first and last scan's time and the count of scans, and
//   each recorder's marks and alarms that came on in the window;
std::string recorders_path(const Window& window);
// - per channel of one recorder, each column's lowest and highest reading
//   and its first and last scan's time;
std::string span_columns_path(const SpanRequest& request);
// - the recorder's marks and alarm changes within the span, as the store
//   keeps them.
std::string span_events_path(const SpanRequest& request);

}  // namespace outlets::lab
