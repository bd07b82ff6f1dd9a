/*
 * Reads the store's answers to the lab's queries into the outlet's types and throws
 * UnreadableAnswer when an answer cannot be read. read_recorders takes an instant vector and sorts
 * each sample into a recorder by host and file, then into a recorder-wide count or a channel
 * series by the stat named in its labels. read_span_columns places a matrix answer, read through
 * read_matrix, onto the column grid per channel, keeping one series per meaning. read_span_events
 * turns export lines from read_export into marks and alarm spans. state_of judges a recorder's
 * pace from what read_recorders gathered.
 */
#include "outlets/lab/store_answers.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <nlohmann/json.hpp>
#include <utility>

#include "outlets/lab/matrix_reading.h"

namespace outlets::lab {
namespace {

using Json = nlohmann::json;

// A recorder is behind after this many of its own intervals without a
// scan, beside the second or two the shipper takes to post its batch;
// stopped once that lasts this long.
constexpr double intervals_before_behind = 5.0;
// With scans 10 s apart, a recorder is recording while its last scan is at most 5 * 10 + 3 = 53 s
// old, behind until 600 s, then stopped.
constexpr double shipping_slack_seconds = 3.0;
constexpr double silence_before_stopped_seconds = 600.0;

Json parsed(std::string_view answer) {
  // Parsing with exceptions turned off gives a discarded value on bad text, which is turned into
  // UnreadableAnswer.
  Json json = Json::parse(answer, nullptr, false);
  if (json.is_discarded()) throw UnreadableAnswer("the store's answer is not JSON");
  return json;
}

std::string label(const Json& metric, const char* name) {
  const auto found = metric.find(name);
  // A label that is missing or not text reads as empty.
  return found != metric.end() && found->is_string() ? found->get<std::string>() : std::string();
}

// The store writes sample values as text: "1.5", "NaN", "+Inf".
double sample_value(const Json& value) {
  if (!value.is_string()) throw UnreadableAnswer("a sample value is not text");
  try {
    return std::stod(value.get<std::string>());
  } catch (const std::exception&) {
    throw UnreadableAnswer("a sample value is not a number");
  }
}

// The result list of a successful query answer of this type.
const Json& results(const Json& json, const char* type) {
  const auto data = json.find("data");
  // A missing status or resultType reads as "" and so fails the match.
  if (json.value("status", "") != "success" || data == json.end() || !data->is_object() ||
      data->value("resultType", "") != type || !data->contains("result") || !(*data)["result"].is_array()) {
    throw UnreadableAnswer(std::string("the store did not answer with a ") + type);
  }
  return (*data)["result"];
}

// What a series of an answer tells, from its labels: the rollup function
// it is the result of, named as the answers' stats, or else its "stat".
std::string stat_of(std::string_view rollup, std::string_view stat) {
  static const std::map<std::string, std::string, std::less<>> stats{
      {"last_over_time", "last"},     {"min_over_time", "min"},        {"max_over_time", "max"},
      {"tfirst_over_time", "first_time"}, {"tlast_over_time", "last_time"}, {"count_over_time", "scans"}};
  const auto found = stats.find(rollup);
  // A known rollup takes precedence: "max_over_time" gives "max" whatever the stat label says;
  // without a known rollup the stat label is used as it is.
  return found != stats.end() ? found->second : std::string(stat);
}

// A channel's series of one meaning: the store holds one per meaning.
RecorderChannel& series_of(Recorder& recorder, const std::string& channel, const std::string& unit) {
  // A linear search on both channel and unit; a new pair is added with zero values.
  for (RecorderChannel& known : recorder.channels) {
    if (known.channel == channel && known.unit == unit) return known;
  }
  return recorder.channels.emplace_back(RecorderChannel{channel, unit});
}

void take_stat(Recorder& recorder, const Json& metric, double value) {
  const std::string stat = stat_of(label(metric, "rollup"), label(metric, "stat"));
  // Mark and alarm counts belong to the whole recorder, not to a channel series.
  if (stat == "marks") {
    recorder.marks = value;
    return;
  }
  if (stat == "noted_marks") {
    recorder.noted_marks = value;
    return;
  }
  if (stat == "alarms") {
    recorder.alarms = value;
    return;
  }
  RecorderChannel& series = series_of(recorder, label(metric, "channel"), label(metric, "unit"));
  if (stat == "last") {
    series.last = value;
  } else if (stat == "last_time") {
    series.last_time = value;
    // The recorder's last scan is the latest of any series.
    recorder.last_scan = std::max(recorder.last_scan, value);
  } else if (stat == "first_time") {
    // 0.0 stands for no first scan yet, so the first value is taken as it is and later ones only
    // lower it.
    recorder.first_scan = recorder.first_scan == 0.0 ? value : std::min(recorder.first_scan, value);
  } else if (stat == "scans") {
    series.scans = value;
  }
}

// One row per channel from its series: the last value of the latest, in
// its unit, and the scans of all of them.
std::vector<RecorderChannel> channels_of(std::vector<RecorderChannel> series) {
  std::sort(series.begin(), series.end(), [](const RecorderChannel& a, const RecorderChannel& b) {
    // Channels sort as text, so "10" comes before "2". Within a channel, the latest series comes
    // first and gives the row its unit and last value.
    return a.channel != b.channel ? a.channel < b.channel : a.last_time > b.last_time;
  });
  std::vector<RecorderChannel> channels;
  for (const RecorderChannel& one : series) {
    if (!channels.empty() && channels.back().channel == one.channel) {
      // Scans of every meaning add up: "0" with 100 scans in mV and 40 in "degC" (latest) becomes
      // one degC row of 140.
      channels.back().scans += one.scans;
    } else {
      channels.push_back(one);
    }
  }
  return channels;
}

}  // namespace

std::vector<Recorder> read_recorders(std::string_view answer) {
  const Json json = parsed(answer);
  // The map keeps recorders ordered by host then file and merges every sample of the same pair.
  std::map<std::pair<std::string, std::string>, Recorder> found;
  for (const Json& series : results(json, "vector")) {
    const Json& metric = series.at("metric");
    const Json& sample = series.at("value");
    // An instant sample must be [time, value]; only the value is used.
    if (!sample.is_array() || sample.size() != 2) throw UnreadableAnswer("a sample is not [time, value]");
    const std::pair key{label(metric, "host"), label(metric, "file")};
    Recorder& recorder = found[key];
    recorder.host = key.first;
    recorder.file = key.second;
    take_stat(recorder, metric, sample_value(sample[1]));
  }
  std::vector<Recorder> recorders;
  for (auto& [key, recorder] : found) {
    // Marks or alarms alone, without a reading in the window, make no row.
    recorder.channels = channels_of(std::move(recorder.channels));
    for (const RecorderChannel& channel : recorder.channels) recorder.scans = std::max(recorder.scans, channel.scans);
    if (recorder.scans == 0.0) continue;
    recorders.push_back(std::move(recorder));
  }
  return recorders;
}

RecorderState state_of(const Recorder& recorder, double now) {
  // The average spacing of scans. With one scan or none it is 0, so only the 3 s slack counts.
  const double silent = now - recorder.last_scan;
  const double interval =
      recorder.scans > 1.0 ? (recorder.last_scan - recorder.first_scan) / (recorder.scans - 1.0) : 0.0;
  if (silent <= intervals_before_behind * interval + shipping_slack_seconds) return RecorderState::recording;
  return silent < silence_before_stopped_seconds ? RecorderState::behind : RecorderState::stopped;
}

std::string_view state_name(RecorderState state) {
  switch (state) {
    case RecorderState::recording: return "recording";
    case RecorderState::behind: return "behind";
    case RecorderState::stopped: return "stopped";
  }
  // Reached only by a value outside the enum's three names.
  return "stopped";
}

std::vector<StoreChannel> read_span_columns(std::string_view answer, const ColumnGrid& grid) {
  // Per series (channel and unit), per column: first, last, low, high, each
  // when told.
  struct Told {
    std::optional<double> first, last, low, high;
    double scans = 0.0;
  };
  using SeriesKey = std::pair<std::string, std::string>;
  // Each (channel, unit) series gets one Told per grid column. Each stat in the answer is its own
  // series and fills one field of the same columns.
  std::map<SeriesKey, std::vector<Told>> series_columns;
  read_matrix(answer, [&](const MatrixSeries& series) {
    const std::string stat = stat_of(series.label("rollup"), series.label("stat"));
    std::vector<Told>& columns = series_columns[{std::string(series.label("channel")), std::string(series.label("unit"))}];
    // Resizing on every series keeps columns already filled by an earlier stat of the same
    // meaning.
    columns.resize(std::size_t(grid.columns));
    for (const auto& [time, value] : series.points) {
      const int x = grid.column_ending_at(time);
      // A negative column means the time has no column on the grid, and the point is skipped.
      if (x < 0) continue;
      Told& column = columns[std::size_t(x)];
      if (stat == "min") column.low = value;
      if (stat == "max") column.high = value;
      if (stat == "first_time") column.first = value;
      if (stat == "last_time") column.last = value;
      if (stat == "scans") column.scans = value;
    }
  });
  // Each channel's columns of every meaning, with the unit of each.
  std::map<std::string, std::vector<std::pair<StoreColumn, std::string>>, std::less<>> by_channel;
  std::map<std::string, double, std::less<>> scans;
  for (const auto& [key, columns] : series_columns) {
    auto& placed = by_channel[key.first];
    for (std::size_t x = 0; x < columns.size(); ++x) {
      const Told& column = columns[x];
      // Scans are summed over every column, even those later dropped for a missing field.
      scans[key.first] += column.scans;
      // A column is kept only when all four of first, last, low and high were told.
      if (!column.first || !column.last || !column.low || !column.high) continue;
      placed.push_back({{int(x), *column.first, *column.last, *column.low, *column.high}, key.second});
    }
  }
  std::vector<StoreChannel> channels;
  for (auto& [channel, columns] : by_channel) {
    std::stable_sort(columns.begin(), columns.end(),
                     [](const auto& a, const auto& b) { return a.first.first < b.first.first; });
    // The unit is filled in from the channel's first column below; channels come out in text order
    // of their names.
    StoreChannel& one = channels.emplace_back(StoreChannel{channel, "", {}, scans[channel], {}});
    for (std::size_t i = 0; i < columns.size(); ++i) {
      const auto& [column, unit] = columns[i];
      if (i == 0) {
        one.unit = unit;
      } else if (unit != columns[i - 1].second) {
        // A change is recorded wherever a column's unit differs from the one before. A mV series
        // ending at x = 4 and a degC one starting there give a change at the degC column's first
        // scan.
        one.changes.push_back({column.first, unit});
      }
      one.columns.push_back(column);
    }
  }
  return channels;
}

void read_export(std::string_view answer, const ExportedSeries& each) {
  std::size_t start = 0;
  while (start < answer.size()) {
    std::size_t end = answer.find('\n', start);
    // A last line without a newline is still read.
    if (end == std::string_view::npos) end = answer.size();
    const std::string_view line = answer.substr(start, end - start);
    start = end + 1;
    // Blank lines, including a lone carriage return, are skipped.
    if (line.find_first_not_of(" \r\t") == std::string_view::npos) continue;
    const Json series = Json::parse(line, nullptr, false);
    if (series.is_discarded() || !series.contains("metric") || !series.contains("values") ||
        !series.contains("timestamps") || !series["values"].is_array() || !series["timestamps"].is_array() ||
        series["values"].size() != series["timestamps"].size()) {
      throw UnreadableAnswer("an exported series cannot be read");
    }
    // Every line is parsed and checked on its own, so the series before a bad line have already
    // been handed over when it throws.
    each(series["metric"], series["values"], series["timestamps"]);
  }
}

SpanEvents read_span_events(std::string_view answer, const Window& window) {
  SpanEvents events;
  read_export(answer, [&](const Json& metric, const Json& values, const Json& times) {
    // Series of that name are marks; every other series is read as an alarm's on/off values.
    const bool mark = label(metric, "__name__") == "chartrec_mark_mark";
    // The alarm's coming on, while it is on: NaN while it is off.
    double on_since = std::nan("");
    const auto alarm_span = [&](double from, std::optional<double> to) {
      events.alarms.push_back({label(metric, "channel"), label(metric, "kind"), from, to});
    };
    for (std::size_t i = 0; i < values.size(); ++i) {
      if (!values[i].is_number() || !times[i].is_number()) throw UnreadableAnswer("an exported sample is not a number");
      // Export timestamps are in milliseconds; the other times are in seconds.
      const double time = times[i].get<double>() / 1000.0;
      const double value = values[i].get<double>();
      if (mark) {
        events.marks.push_back({time, static_cast<int>(value), label(metric, "note")});
      } else if (value != 0.0 && std::isnan(on_since)) {
        on_since = time;
      } else if (value == 0.0) {
        // A 0 with no coming-on seen before it is taken as an alarm already on when the span
        // began, counted from the window's start.
        alarm_span(std::isnan(on_since) ? window.from : on_since, time);
        on_since = std::nan("");
      }
    }
    // An alarm still on after the last sample gets no end.
    if (!std::isnan(on_since)) alarm_span(on_since, std::nullopt);
  });
  const auto by_time = [](const auto& a, const auto& b) { return a.time < b.time; };
  std::sort(events.marks.begin(), events.marks.end(), by_time);
  // Alarms are ordered by their coming on; std::sort does not keep the order of equal times.
  std::sort(events.alarms.begin(), events.alarms.end(), [](const StoreAlarm& a, const StoreAlarm& b) { return a.from < b.from; });
  return events;
}

}  // namespace outlets::lab
