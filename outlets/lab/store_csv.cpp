/*
 * Builds one recorder's span as CSV from the store's answers. A series query first gives the
 * columns and the header, then one export query per hour gives the scan lines. StoreCsv keeps its
 * place between pieces, so next_path and take_answer must alternate, and each answer must be to
 * the path last returned. Within a piece, samples of every column and mark are gathered per
 * millisecond in a map, so the lines come out in time order.
 */
#include "outlets/lab/store_csv.h"

#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <optional>
#include <tuple>

#include "json/json_text.h"
#include "quantities/units.h"
#include "record_index/csv_export.h"
#include "outlets/lab/store_answers.h"

namespace outlets::lab {
namespace {

using Json = nlohmann::json;

// An hour of scans at a time: at the fastest plot interval, some 65,000 of
// each channel, a few megabytes of the store's answer.
constexpr long long piece_ms = 3'600'000;

std::string instant(long long ms) {
  char text[32];
  // Seconds with three decimals for the store's start and end, e.g. 3,600,000 ms gives 3600.000.
  std::snprintf(text, sizeof text, "%lld.%03lld", ms / 1000, ms % 1000);
  return text;
}

// ISO 8601 in UTC with milliseconds, e.g. 2026-12-14T06:00:00.100Z.
std::string wall_text(long long ms) {
  // Whole seconds go to gmtime_r and the milliseconds are printed apart, e.g. 1,500 ms gives
  // 1970-01-01T00:00:01.500Z.
  const time_t seconds = static_cast<time_t>(ms / 1000);
  tm parts{};
  gmtime_r(&seconds, &parts);
  char text[96];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03lldZ", parts.tm_year + 1900, parts.tm_mon + 1,
                parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec, ms % 1000);
  return text;
}

std::string series_match(std::string_view name, const SpanRequest& request) {
  return std::string(name) + "{host=" + promql_string(request.host) + ",file=" + promql_string(request.file) + "}";
}

struct Scan {
  std::vector<std::optional<double>> readings;
  std::string mark;
};

// A mark as the mark column holds it: its number, and its note after a
// colon when it has one; marks at one scan one after the other.
void add_mark(std::string& marks, long long number, const std::string& note) {
  if (!marks.empty()) marks += ' ';
  marks += std::to_string(number);
  if (!note.empty()) marks += ": " + note;
}

}  // namespace

// A recorder's readings in any unit, and the scaled values of a scaled
// channel.
std::string readings_match(const SpanRequest& request) {
  return "{__name__=~\"chartrec_reading_.+|chartrec_scaled\",host=" + promql_string(request.host) +
         ",file=" + promql_string(request.file) + "}";
}

std::string scans_export_path(const SpanRequest& request, long long from_ms, long long to_ms) {
  // Readings and marks come in one export, so each mark lands on the scan it was placed at.
  return "/api/v1/export?match[]=" + url_encoded(readings_match(request)) +
         "&match[]=" + url_encoded(series_match("chartrec_mark_mark", request)) + "&start=" + instant(from_ms) +
         "&end=" + instant(to_ms);
}

std::string channels_path(const SpanRequest& request) {
  char span[80];
  std::snprintf(span, sizeof span, "&start=%.3f&end=%.3f", request.window.from, request.window.to);
  return "/api/v1/series?match[]=" + url_encoded(readings_match(request)) + span;
}

std::vector<CsvColumn> read_columns(std::string_view answer) {
  const Json json = Json::parse(answer, nullptr, false);
  if (json.is_discarded() || json.value("status", "") != "success" || !json.contains("data") ||
      !json["data"].is_array()) {
    throw UnreadableAnswer("the store did not answer with its series");
  }
  std::vector<CsvColumn> columns;
  for (const Json& series : json["data"]) {
    // A series without a string channel label gets no column; its unit label waits in header until
    // the header is named below.
    if (!series.is_object() || !series.contains("channel") || !series["channel"].is_string()) continue;
    columns.push_back({series["channel"], series.value("__name__", "chartrec_reading_mv"), series.value("unit", "")});
  }
  // Each channel's recorded numbers (any "chartrec_reading_...") sort before
  // its scaled values.
  std::sort(columns.begin(), columns.end(), [](const CsvColumn& a, const CsvColumn& b) {
    // Channels compare as strings, so channel 10 sorts before channel 2; chartrec_reading_ names
    // sort before chartrec_scaled.
    return std::tie(a.channel, a.series) < std::tie(b.channel, b.series) ;
  });
  // The series answer may hold one channel and name under several label sets; only one column is
  // kept for each.
  columns.erase(std::unique(columns.begin(), columns.end(),
                            [](const CsvColumn& a, const CsvColumn& b) { return a.channel == b.channel && a.series == b.series; }),
                columns.end());
  for (std::size_t i = 0; i < columns.size(); ++i) {
    CsvColumn& column = columns[i];
    const std::string prefix = "ch" + column.channel + "_";
    if (column.series != "chartrec_scaled") {
      // The unit is the name after chartrec_reading_, e.g. chartrec_reading_degC gives ch0_degC
      // and chartrec_reading_mv gives ch0_mV.
      const std::string unit = column.series.substr(std::string_view("chartrec_reading_").size());
      column.header = prefix + (unit == "mv" ? "mV" : unit);
      continue;
    }
    // The unit label is the scaled values' unit.
    column.header = prefix + quantities::column_unit_text(column.header);
    // The sort puts a channel's recorded column just before its scaled one; if both give ch1_bar,
    // the scaled one becomes ch1_bar_scaled.
    const bool same = i > 0 && columns[i - 1].channel == column.channel && columns[i - 1].header == column.header;
    if (same) column.header += "_scaled";
  }
  return columns;
}

std::string csv_lines(std::string_view answer, const std::vector<CsvColumn>& columns) {
  std::map<long long, Scan> scans;
  // read_export hands over each series with its values and times; a series that is neither a mark
  // nor a column adds nothing.
  read_export(answer, [&](const Json& metric, const Json& values, const Json& times) {
    const bool mark = metric.value("__name__", "") == "chartrec_mark_mark";
    const std::string channel = metric.value("channel", "");
    const std::string name = metric.value("__name__", "");
    const auto column = std::find_if(columns.begin(), columns.end(), [&](const CsvColumn& one) {
      return one.channel == channel && one.series == name;
    });
    if (!mark && column == columns.end()) return;
    for (std::size_t i = 0; i < values.size(); ++i) {
      if (!values[i].is_number() || !times[i].is_number_integer()) throw UnreadableAnswer("an exported sample is not a number");
      // Whole-millisecond times key the map, so all series at one scan share a Scan; the resize
      // gives a scan first made by a mark its empty slots.
      Scan& scan = scans[times[i].get<long long>()];
      scan.readings.resize(columns.size());
      if (mark) {
        add_mark(scan.mark, values[i].get<long long>(), metric.value("note", ""));
      } else {
        scan.readings[std::size_t(column - columns.begin())] = values[i].get<double>();
      }
    }
  });
  std::string text;
  for (const auto& [ms, scan] : scans) {
    // A mark comes with its scan's readings; one alone is a scan not in the span.
    if (std::none_of(scan.readings.begin(), scan.readings.end(), [](const auto& r) { return r.has_value(); })) continue;
    // Time in Unix seconds in the fewest digits, e.g. 1,500 ms as 1.5; a missing reading leaves
    // its field empty between commas.
    text += json::shortest_decimal(static_cast<double>(ms) / 1000.0);
    for (const std::optional<double>& reading : scan.readings) {
      text += ',';
      if (reading) text += json::shortest_decimal(*reading);
    }
    // The marks go through csv_field as one field, and each line ends in CRLF like the header.
    text += ',' + wall_text(ms) + ',' + record_index::csv_field(scan.mark) + "\r\n";
  }
  return text;
}

StoreCsv::StoreCsv(SpanRequest request) : request_(std::move(request)) {
  next_ms_ = std::llround(request_.window.from * 1000.0);
  end_ms_ = std::llround(request_.window.to * 1000.0);
}

std::optional<std::string> StoreCsv::next_path() const {
  if (!header_given_) return channels_path(request_);
  // Each piece runs from next_ms_ through at most piece_ms milliseconds, both ends inside. For 0
  // to 5,000,000 ms that is 0 to 3,599,999, then 3,600,000 to 5,000,000, then none. A window that
  // ends before it starts gives the header alone.
  if (next_ms_ > end_ms_) return std::nullopt;
  return scans_export_path(request_, next_ms_, std::min(end_ms_, next_ms_ + piece_ms - 1));
}

void StoreCsv::write_header(std::string_view answer, std::string& text) {
  columns_ = read_columns(answer);
  text += "time_s";
  for (const CsvColumn& column : columns_) text += "," + column.header;
  text += ",wall_time,mark\r\n";
  // Set only once the columns are read, so an answer that throws leaves the channels question
  // next.
  header_given_ = true;
}

void StoreCsv::take_answer(std::string_view answer, std::string& text) {
  if (!header_given_) {
    write_header(answer, text);
    return;
  }
  text += csv_lines(answer, columns_);
  // Steps past the piece just given, using the same end as next_path; if csv_lines throws, this is
  // skipped and the piece stays next.
  next_ms_ = std::min(end_ms_, next_ms_ + piece_ms - 1) + 1;
}

}  // namespace outlets::lab
