#include "outlets/lab/store_queries.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace outlets::lab {
namespace {

// Whole milliseconds, as the store reads times and durations alike.
std::string milliseconds_text(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%.0f", std::floor(seconds * 1000.0 + 0.5));
  return text;
}

std::string seconds_text(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", seconds);
  return text;
}

std::string recorder_labels(const SpanRequest& request) {
  return "host=" + promql_string(request.host) + ",file=" + promql_string(request.file);
}

std::string recorder_series(std::string_view name, const SpanRequest& request) {
  return std::string(name) + "{" + recorder_labels(request) + "}";
}

// Every channel's recorded numbers, in whatever unit each is recorded in:
// millivolts (chartrec_reading_mv), or the unit its field is named after.
constexpr std::string_view readings_match = "__name__=~\"chartrec_reading_.+\"";

std::string readings_series(std::string_view labels) {
  return "{" + std::string(readings_match) + (labels.empty() ? "" : ",") + std::string(labels) + "}";
}

// The store's rollup functions over each channel's values in the unit it
// is shown in, all of them in one pass over the samples: its scaled values
// where it has them (the store matches the two series by their labels,
// which are the same but for the name), else its recorded numbers, which
// are in its unit. Each result is labelled rollup="FUNCTION".
std::string shown_rollups(std::string_view functions, std::string_view labels, const std::string& window) {
  std::string scaled = "chartrec_scaled";
  if (!labels.empty()) scaled.append("{").append(labels).append("}");
  const std::string over = "aggr_over_time((" + std::string(functions) + "),";
  return "(" + over + scaled + "[" + window + "]) or " + over + readings_series(labels) + "[" + window + "]))";
}

// Each column's, or each recorder's, values and scans.
constexpr std::string_view column_rollups =
    R"("min_over_time","max_over_time","tfirst_over_time","tlast_over_time","count_over_time")";
constexpr std::string_view recorder_rollups =
    R"("last_over_time","tfirst_over_time","tlast_over_time","count_over_time")";

std::string argument(std::string_view name, std::string_view value) {
  return std::string(name) + "=" + url_encoded(value);
}

}  // namespace

std::string promql_string(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default: out += c;
    }
  }
  return out + "\"";
}

std::string url_encoded(std::string_view text) {
  static constexpr char hex[] = "0123456789ABCDEF";
  std::string out;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    const bool unreserved = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
                            (byte >= '0' && byte <= '9') || c == '-' || c == '_' || c == '.' || c == '~';
    if (unreserved) {
      out += c;
    } else {
      out += '%';
      out += hex[byte >> 4];
      out += hex[byte & 0xF];
    }
  }
  return out;
}

int ColumnGrid::column_ending_at(double seconds) const {
  const double ends = (seconds - origin) * 1000.0 / static_cast<double>(step_ms);
  const long long column = std::llround(ends) - 1;
  return column >= 0 && column < columns ? static_cast<int>(column) : -1;
}

ColumnGrid column_grid(const SpanRequest& request) {
  const long long from_ms = std::llround(request.window.from * 1000.0);
  const long long span_ms = std::max(0LL, std::llround(request.window.to * 1000.0) - from_ms);
  const int asked = std::max(1, request.columns);
  ColumnGrid grid;
  // A column leaves out its own start: the first starts before the span.
  long long origin_ms = from_ms - 1;
  if (asked == 1) {
    grid.step_ms = span_ms + 1;
  } else {
    // Long enough that the asked columns hold the span from an origin up to
    // a step before it.
    grid.step_ms = span_ms / (asked - 1) + 1;
    const long long aligned = origin_ms / grid.step_ms * grid.step_ms;
    origin_ms = aligned > origin_ms ? aligned - grid.step_ms : aligned;
  }
  grid.origin = static_cast<double>(origin_ms) / 1000.0;
  grid.columns = static_cast<int>((from_ms + span_ms - origin_ms + grid.step_ms - 1) / grid.step_ms);
  return grid;
}

std::string recorders_path(const Window& window) {
  const std::string span = milliseconds_text(std::max(0.001, window.to - window.from)) + "ms";
  const std::string query =
      "union(" + shown_rollups(recorder_rollups, "", span) + "," +
      "label_set(sum by (host,file) (count_over_time(chartrec_mark_mark[" + span + "])),\"stat\",\"marks\")," +
      // A mark's note is its series' label; a mark without one has none.
      "label_set(sum by (host,file) (count_over_time(chartrec_mark_mark{note!=\"\"}[" + span +
      "])),\"stat\",\"noted_marks\")," +
      "label_set(sum by (host,file) (sum_over_time(chartrec_alarm_active[" + span + "])),\"stat\",\"alarms\"))";
  return "/api/v1/query?" + argument("query", query) + "&" + argument("time", seconds_text(window.to)) +
         "&nocache=1";
}

std::string span_columns_path(const SpanRequest& request) {
  const ColumnGrid grid = column_grid(request);
  const std::string window = std::to_string(grid.step_ms) + "ms";
  const std::string query = shown_rollups(column_rollups, recorder_labels(request), window);
  // Each point stands for the column that ends at it.
  const double step = static_cast<double>(grid.step_ms) / 1000.0;
  return "/api/v1/query_range?" + argument("query", query) + "&" +
         argument("start", seconds_text(grid.origin + step)) + "&" +
         argument("end", seconds_text(grid.origin + step * grid.columns)) + "&" + argument("step", window);
}

std::string span_events_path(const SpanRequest& request) {
  return "/api/v1/export?" + argument("match[]", recorder_series("chartrec_mark_mark", request)) + "&" +
         argument("match[]", recorder_series("chartrec_alarm_active", request)) + "&" +
         argument("start", seconds_text(request.window.from)) + "&" + argument("end", seconds_text(request.window.to));
}

}  // namespace outlets::lab
