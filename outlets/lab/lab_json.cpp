/*
 * Builds the JSON text of the lab outlet's two answers into one JsonText, writing keys in the
 * order they appear. recorders_json lists each recorder with its channels, scan range, counts and
 * its state at `now`. store_history_json lays a store span out like a data file's review: the
 * span, each channel's columns, units, meaning changes, marks and alarms. The callers write the
 * key before write_channels, write_marks and write_alarms. write_units and write_meaning_changes
 * write their own key and leave it out when there is nothing to tell.
 */
#include "outlets/lab/lab_json.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <utility>
#include <vector>

#include "json/json_text.h"

namespace outlets::lab {
namespace {

// One object per channel; an empty unit (plain millivolts) is written as null rather than "".
void write_channels(json::JsonText& json, const Recorder& recorder) {
  json.begin_array();
  for (const RecorderChannel& channel : recorder.channels) {
    json.begin_object().key("channel").string(channel.channel).key("unit");
    if (channel.unit.empty()) {
      json.null();
    } else {
      json.string(channel.unit);
    }
    json.key("last").number(channel.last).end_object();
  }
  json.end_array();
}

// The span's first and last scan, over every channel; the asked span when
// it holds none.
std::pair<double, double> scans_span(const StoreSpan& span) {
  // Starting at +infinity and -infinity lets any column narrow the range. If no channel has
  // columns, first stays above last and the window is used instead.
  double first = std::numeric_limits<double>::infinity();
  double last = -first;
  for (const StoreChannel& channel : span.channels) {
    if (channel.columns.empty()) continue;
    // Columns are kept by time, so each channel's front holds its first scan and its back its
    // last: [10,20] and [15,30] give {10, 30}.
    first = std::min(first, channel.columns.front().first);
    last = std::max(last, channel.columns.back().last);
  }
  if (!(first <= last)) return {span.request.window.from, span.request.window.to};
  return {first, last};
}

// The units of the channels that are not in millivolts, as a data file's
// review tells them; the store's values are in them already.
void write_units(json::JsonText& json, const StoreSpan& span) {
  const auto in_unit = [](const StoreChannel& channel) { return !channel.unit.empty(); };
  // When every channel is in millivolts, the "units" key is left out entirely.
  if (std::none_of(span.channels.begin(), span.channels.end(), in_unit)) return;
  json.key("units").begin_object();
  for (const StoreChannel& channel : span.channels) {
    if (!in_unit(channel)) continue;
    json.key(channel.channel).begin_object().key("unit").string(channel.unit);
    // A scale of 1 and offset of 0 leave the values unchanged, since the store already holds them
    // in the unit.
    json.key("per_recorded").number(1).key("offset").number(0).end_object();
  }
  json.end_object();
}

// "meaning_changes" as a data file's review tells them, by time: from
// `elapsed` on, the channel's values are in `unit`; the store's values are
// in it already, so they are shown as they are.
void write_meaning_changes(json::JsonText& json, const StoreSpan& span) {
  std::vector<std::pair<StoreMeaningChange, std::int64_t>> changes;
  for (const StoreChannel& channel : span.channels) {
    // The channel label is turned into a number with atoll; a label that is not a number becomes
    // 0.
    for (const StoreMeaningChange& change : channel.changes) changes.push_back({change, std::atoll(channel.channel.c_str())});
  }
  if (changes.empty()) return;
  // The stable sort keeps the channels' order among changes at the same time.
  std::stable_sort(changes.begin(), changes.end(), [](const auto& a, const auto& b) { return a.first.time < b.first.time; });
  json.key("meaning_changes").begin_array();
  for (const auto& [change, channel] : changes) {
    json.begin_object().key("channel").number(channel).key("elapsed").number(change.time);
    // An empty unit means millivolts and is written out as "mV".
    json.key("unit").string(change.unit.empty() ? "mV" : change.unit);
    json.key("per_recorded").number(1).key("offset").number(0).end_object();
  }
  json.end_array();
}

void write_marks(json::JsonText& json, const SpanEvents& events) {
  json.begin_array();
  for (const StoreMark& mark : events.marks) {
    // Store marks carry no wall time, and their text is just their number.
    json.begin_object().key("elapsed").number(mark.time).key("wall").null();
    json.key("number").number(mark.number).key("text").string(std::to_string(mark.number));
    if (!mark.note.empty()) json.key("note").string(mark.note);
    json.end_object();
  }
  json.end_array();
}

void write_alarms(json::JsonText& json, const SpanEvents& events) {
  json.begin_array();
  for (const StoreAlarm& alarm : events.alarms) {
    json.begin_object().key("channel").number(static_cast<std::int64_t>(std::atoi(alarm.channel.c_str())));
    json.key("kind").string(alarm.kind).key("from").number(alarm.from).key("to");
    // A missing end means the alarm is still on at the span's end, written as null.
    if (alarm.to) {
      json.number(*alarm.to);
    } else {
      json.null();
    }
    json.end_object();
  }
  json.end_array();
}

}  // namespace

std::string recorders_json(const std::string& store, const Window& window, double now,
                           const std::vector<Recorder>& recorders) {
  json::JsonText json;
  json.begin_object().key("store").string(store);
  json.key("from").number(window.from).key("to").number(window.to).key("now").number(now);
  json.key("recorders").begin_array();
  for (const Recorder& recorder : recorders) {
    json.begin_object().key("host").string(recorder.host).key("file").string(recorder.file);
    json.key("channels");
    write_channels(json, recorder);
    json.key("first_scan").number(recorder.first_scan).key("last_scan").number(recorder.last_scan);
    json.key("scans").number(static_cast<std::uint64_t>(recorder.scans));
    // The state is worked out here from the recorder's pace at `now`; it is not stored.
    json.key("state").string(state_name(state_of(recorder, now)));
    json.key("marks").number(static_cast<std::uint64_t>(recorder.marks));
    json.key("noted_marks").number(static_cast<std::uint64_t>(recorder.noted_marks));
    json.key("alarms").number(static_cast<std::uint64_t>(recorder.alarms));
    json.end_object();
  }
  json.end_array().end_object();
  return json.text();
}

std::string store_history_json(const StoreSpan& span) {
  const auto [first, last] = scans_span(span);
  // The largest scan count of any channel, written as "records".
  double records = 0.0;
  json::JsonText json;
  json.begin_object().key("host").string(span.request.host).key("file").string(span.request.file);
  json.key("recording").number(1);
  // Either the first and last scans found, or the asked window when no channel has columns.
  json.key("span").begin_array().number(first).number(last).end_array();
  json.key("from").number(span.request.window.from).key("to").number(span.request.window.to);
  json.key("channels").begin_object();
  for (const StoreChannel& channel : span.channels) {
    records = std::max(records, channel.scans);
    json.key(channel.channel).begin_array();
    for (const StoreColumn& column : channel.columns) {
      json.begin_array().number(column.first).number(column.last).number(column.low).number(column.high).end_array();
    }
    json.end_array();
  }
  json.end_object();
  json.key("records").number(static_cast<std::uint64_t>(records));
  write_units(json, span);
  write_meaning_changes(json, span);
  // The store knows no full scales, so null is written; "indexing" is likewise always false.
  json.key("full_scale").null();
  json.key("marks");
  write_marks(json, span.events);
  json.key("alarms");
  write_alarms(json, span.events);
  json.key("indexing").boolean(false);
  json.end_object();
  return json.text();
}

}  // namespace outlets::lab
