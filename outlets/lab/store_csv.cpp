#include "outlets/lab/store_csv.h"

#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <optional>

#include "json/json_text.h"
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
  std::snprintf(text, sizeof text, "%lld.%03lld", ms / 1000, ms % 1000);
  return text;
}

// ISO 8601 in UTC with milliseconds, e.g. 2026-12-14T06:00:00.100Z.
std::string wall_text(long long ms) {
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

std::string scans_export_path(const SpanRequest& request, long long from_ms, long long to_ms) {
  return "/api/v1/export?match[]=" + url_encoded(series_match("chartrec_reading_mv", request)) +
         "&match[]=" + url_encoded(series_match("chartrec_mark_mark", request)) + "&start=" + instant(from_ms) +
         "&end=" + instant(to_ms);
}

std::string channels_path(const SpanRequest& request) {
  char span[80];
  std::snprintf(span, sizeof span, "&start=%.3f&end=%.3f", request.window.from, request.window.to);
  return "/api/v1/series?match[]=" + url_encoded(series_match("chartrec_reading_mv", request)) + span;
}

std::vector<std::string> read_channels(std::string_view answer) {
  const Json json = Json::parse(answer, nullptr, false);
  if (json.is_discarded() || json.value("status", "") != "success" || !json.contains("data") ||
      !json["data"].is_array()) {
    throw UnreadableAnswer("the store did not answer with its series");
  }
  std::vector<std::string> channels;
  for (const Json& series : json["data"]) {
    if (series.contains("channel") && series["channel"].is_string()) channels.push_back(series["channel"]);
  }
  std::sort(channels.begin(), channels.end());
  channels.erase(std::unique(channels.begin(), channels.end()), channels.end());
  return channels;
}

std::string csv_lines(std::string_view answer, const std::vector<std::string>& channels) {
  std::map<long long, Scan> scans;
  std::size_t start = 0;
  while (start < answer.size()) {
    std::size_t end = answer.find('\n', start);
    if (end == std::string_view::npos) end = answer.size();
    const std::string_view line = answer.substr(start, end - start);
    start = end + 1;
    if (line.find_first_not_of(" \r\t") == std::string_view::npos) continue;
    const Json series = Json::parse(line, nullptr, false);
    if (series.is_discarded() || !series.contains("metric") || !series.contains("values") ||
        !series.contains("timestamps") || series["values"].size() != series["timestamps"].size()) {
      throw UnreadableAnswer("an exported series cannot be read");
    }
    const Json& metric = series["metric"];
    const bool mark = metric.value("__name__", "") == "chartrec_mark_mark";
    const auto channel = std::find(channels.begin(), channels.end(), metric.value("channel", ""));
    if (!mark && channel == channels.end()) continue;
    const Json& values = series["values"];
    const Json& times = series["timestamps"];
    for (std::size_t i = 0; i < values.size(); ++i) {
      if (!values[i].is_number() || !times[i].is_number_integer()) throw UnreadableAnswer("an exported sample is not a number");
      Scan& scan = scans[times[i].get<long long>()];
      scan.readings.resize(channels.size());
      if (mark) {
        add_mark(scan.mark, values[i].get<long long>(), metric.value("note", ""));
      } else {
        scan.readings[std::size_t(channel - channels.begin())] = values[i].get<double>();
      }
    }
  }
  std::string text;
  for (const auto& [ms, scan] : scans) {
    // A mark comes with its scan's readings; one alone is a scan not in the span.
    if (std::none_of(scan.readings.begin(), scan.readings.end(), [](const auto& r) { return r.has_value(); })) continue;
    text += json::shortest_decimal(static_cast<double>(ms) / 1000.0);
    for (const std::optional<double>& reading : scan.readings) {
      text += ',';
      if (reading) text += json::shortest_decimal(*reading);
    }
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
  if (next_ms_ > end_ms_) return std::nullopt;
  return scans_export_path(request_, next_ms_, std::min(end_ms_, next_ms_ + piece_ms - 1));
}

void StoreCsv::write_header(std::string_view answer, std::string& text) {
  channels_ = read_channels(answer);
  text += "time_s";
  for (const std::string& channel : channels_) text += ",ch" + channel + "_mV";
  text += ",wall_time,mark\r\n";
  header_given_ = true;
}

void StoreCsv::take_answer(std::string_view answer, std::string& text) {
  if (!header_given_) {
    write_header(answer, text);
    return;
  }
  text += csv_lines(answer, channels_);
  next_ms_ = std::min(end_ms_, next_ms_ + piece_ms - 1) + 1;
}

}  // namespace outlets::lab
