/*
 * Builds the review's JSON answers with json::JsonText, whose nested begin/end calls fix the order
 * of the members. recordings_json lists each file's recordings through write_recording.
 * history_json writes one span: its column summaries per channel, the full scale, units, marks and
 * alarms. channel_numbers supplies the channel keys, taken from the events' channel_on flags when
 * their count matches and otherwise from the number of readings, so keys and column readings line
 * up. Wall times and the mark, alarm and scale members need the recording's start events; without
 * them these are null or empty.
 */
#include "outlets/web/review_json.h"

#include <cstdio>

#include "event_lines/wall_time.h"
#include "outlets/web/channel_units.h"
#include "quantities/channel_meaning.h"
#include "json/json_text.h"

namespace outlets::web {
namespace {

using record_index::Recording;
using record_index::RecordingEvents;

void write_wall(json::JsonText& json, const RecordingEvents* told, double elapsed) {
  // The wall time is the events' start time moved on by the elapsed seconds.
  if (told) {
    json.string(event_lines::wall_time_text(told->start, elapsed));
  } else {
    json.null();
  }
}

void write_channels(json::JsonText& json, const std::vector<int>& channels) {
  json.begin_array();
  for (const int channel : channels) json.number(channel);
  json.end_array();
}

void write_recording(json::JsonText& json, const ReviewedFile& file, std::size_t index) {
  const Recording& recording = (*file.recordings)[index];
  const RecordingEvents* told = record_index::events_of(file.events, recording);
  // Only the file's last recording can be ongoing, and only while an offset is set and its first
  // block starts at or past that offset; earlier recordings in the same file read as finished.
  const bool ongoing = file.ongoing_from && index + 1 == file.recordings->count() &&
                       recording.blocks().front().offset >= *file.ongoing_from;
  json.begin_object();
  // Numbers count from 1, matching the recording numbers that history() accepts.
  json.key("number").number(std::uint64_t(index + 1));
  json.key("start").number(recording.first_time());
  json.key("end").number(recording.last_time());
  json.key("records").number(std::uint64_t(recording.size()));
  json.key("channels");
  write_channels(json, channel_numbers(recording, told));
  json.key("start_wall");
  write_wall(json, told, recording.first_time());
  json.key("end_wall");
  write_wall(json, told, recording.last_time());
  json.key("ongoing").boolean(ongoing);
  json.end_object();
}

// Written as two negations, so a NaN time counts as inside; with t=5 and the span [5, 10], t is
// inside because both ends are included.
bool inside(double t, double from, double to) { return !(t < from) && !(t > to); }

void write_marks(json::JsonText& json, const HistoryAnswer& answer) {
  json.begin_array();
  if (answer.told) {
    for (const record_index::MarkEvent& mark : answer.told->marks) {
      if (!inside(mark.place.elapsed, answer.from, answer.to)) continue;
      json.begin_object();
      json.key("elapsed").number(mark.place.elapsed);
      json.key("wall");
      write_wall(json, answer.told, mark.place.elapsed);
      json.key("number").number(mark.number);
      json.key("text").string(std::to_string(mark.number));
      if (!mark.note.empty()) json.key("note").string(mark.note);
      json.end_object();
    }
  }
  json.end_array();
}

// Those that overlap the span, an alarm still on reaching to its end.
void write_alarms(json::JsonText& json, const HistoryAnswer& answer) {
  json.begin_array();
  if (answer.told) {
    for (const record_index::AlarmSpan& alarm : answer.told->alarms) {
      // An alarm is skipped when it starts after the span or ends before it, and an open one
      // overlaps from its start on; for the span [10, 20], 5–8 is skipped, while 5–12 and 18–open
      // are kept.
      if (alarm.from.elapsed > answer.to || (alarm.to && alarm.to->elapsed < answer.from)) continue;
      json.begin_object();
      json.key("channel").number(alarm.channel);
      json.key("kind").string(alarm.kind);
      json.key("from").number(alarm.from.elapsed);
      json.key("to");
      if (alarm.to) {
        json.number(alarm.to->elapsed);
      } else {
        json.null();
      }
      json.end_object();
    }
  }
  json.end_array();
}

void write_extreme(json::JsonText& json, float recorded) {
  // An overload has no number to write, so it becomes null.
  if (quantities::is_overload(recorded)) {
    json.null();
  } else {
    json.number(recorded);
  }
}

// [first_time, last_time, low, high]; an overload has no number, as in the
// other answers: an extreme that is one is null, and the column then tells
// on which side its overloads lie, "above", "below" or "both".
void write_column(json::JsonText& json, const record_index::ColumnSummary& column, std::size_t reading) {
  // The reading index picks this channel's entry from the column's spans.
  const record_index::Span& span = column.span[reading];
  json.begin_array().number(column.first_time).number(column.last_time);
  write_extreme(json, span.low);
  write_extreme(json, span.high);
  // The sign of the overload tells its side; for example, an overloaded negative low with a normal
  // high gives "below".
  const bool above = quantities::is_overload(span.high) && span.high > 0.0f;
  const bool below = quantities::is_overload(span.low) && span.low < 0.0f;
  if (above || below) json.string(above && below ? "both" : above ? "above" : "below");
  json.end_array();
}

void write_columns(json::JsonText& json, const HistoryAnswer& answer) {
  const std::vector<int> channels = channel_numbers(*answer.recording, answer.told);
  json.begin_object();
  // There is one key per channel number, each holding an array with one tuple for every column.
  for (std::size_t reading = 0; reading < channels.size(); ++reading) {
    json.key(std::to_string(channels[reading])).begin_array();
    for (const record_index::ColumnSummary& column : answer.columns) write_column(json, column, reading);
    json.end_array();
  }
  json.end_object();
}

void write_full_scale(json::JsonText& json, const RecordingEvents* told) {
  if (!told) {
    json.null();
    return;
  }
  json.begin_object();
  // Both full scales are multiplied by 1000 and written with three decimals.
  json.key("plus").decimal(told->settings.positive_full_scale * 1000.0f, 3);
  json.key("minus").decimal(told->settings.negative_full_scale * 1000.0f, 3);
  json.end_object();
}

}  // namespace

std::vector<int> channel_numbers(const Recording& recording, const RecordingEvents* told) {
  std::vector<int> channels;
  if (told) {
    // Only channels 0 and 1 are checked.
    for (int channel = 0; channel < 2; ++channel) {
      if (told->settings.channel_on[std::size_t(channel)]) channels.push_back(channel);
    }
  }
  // The flags count only when their number matches the recording's channels; with only channel 1
  // on and one reading this gives [1], and on a mismatch two readings give [0, 1] and one gives
  // [0].
  if (int(channels.size()) == recording.channels) return channels;
  return recording.channels == 2 ? std::vector<int>{0, 1} : std::vector<int>{0};
}

std::string board_text(const RecordingEvents& told) {
  char address[16];
  // The base address is written in hexadecimal into a small fixed buffer.
  std::snprintf(address, sizeof address, "0x%X", unsigned(told.settings.base_address));
  // Known board words become descriptive texts, and any other word is returned as it stands.
  if (told.board == "sim") return std::string("Model 627 at ") + address + " (simulated)";
  if (told.board == "ports") return std::string("Model 627 at ") + address;
  if (told.board == "sigrok") return "sigrok " + told.device;
  return told.board;
}

std::string recordings_json(const std::vector<ReviewedFile>& files, const std::string& host, const std::string& board) {
  json::JsonText json;
  json.begin_object().key("files").begin_array();
  for (const ReviewedFile& file : files) {
    json.begin_object().key("name").string(file.name).key("recordings").begin_array();
    // A file with no recordings read yet is listed with an empty array.
    for (std::size_t i = 0; file.recordings && i < file.recordings->count(); ++i) write_recording(json, file, i);
    json.end_array();
    json.key("indexing").boolean(file.indexed.has_value());
    // The share goes out as a float with two decimals, and only while the file is indexing.
    if (file.indexed) json.key("indexed").decimal(static_cast<float>(*file.indexed), 2);
    json.end_object();
  }
  json.end_array();
  json.key("host").string(host);
  json.key("board");
  // An empty board text goes out as null.
  if (board.empty()) {
    json.null();
  } else {
    json.string(board);
  }
  json.end_object();
  return json.text();
}

std::string history_json(const HistoryAnswer& answer) {
  json::JsonText json;
  json.begin_object();
  json.key("file").number(std::uint64_t(answer.file));
  json.key("recording").number(std::uint64_t(answer.number));
  json.key("span").begin_array();
  // "span" holds the whole recording's times, while "from" and "to" hold the span that was asked
  // for.
  json.number(answer.recording->first_time()).number(answer.recording->last_time()).end_array();
  json.key("from").number(answer.from);
  json.key("to").number(answer.to);
  json.key("records").number(std::uint64_t(answer.records));
  json.key("channels");
  write_columns(json, answer);
  json.key("full_scale");
  write_full_scale(json, answer.told);
  if (answer.told) write_channel_units(json, answer.told->settings);
  json.key("marks");
  write_marks(json, answer);
  json.key("alarms");
  write_alarms(json, answer);
  json.key("indexing").boolean(answer.indexing);
  json.end_object();
  return json.text();
}

std::string error_json(const std::string& why, bool indexing) {
  json::JsonText json;
  json.begin_object().key("error").string(why);
  // The indexing member appears only when it is true.
  if (indexing) json.key("indexing").boolean(true);
  json.end_object();
  return json.text();
}

}  // namespace outlets::web
