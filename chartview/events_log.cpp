/*
 * Reads an events file, whose lines are each one JSON object, into the marks, restarts and alarm
 * spans of each recording, and turns recorder clock times to and from text. EventsLogReader is
 * given bytes through take, which uses only whole lines and returns how many bytes it used, so the
 * caller hands the rest back later; finish is called once no more bytes will come. The first line
 * that cannot be read sets log_.warning, and from then on take uses nothing, so the log keeps only
 * what came before that line. A start line opens a new recording, and the other events go to the
 * recording that current() gives. events_of pairs a recording with its events by where its records
 * begin in the data file.
 */
#include "chartview/events_log.h"

#include <chrono>
#include <cmath>
#include <cstdio>

#include "chartview/json_line.h"

namespace chartview {
namespace {

// The newest layout of the file this viewer reads.
constexpr double newest_format = 1;

// A fixed-width field of decimal digits.
std::optional<int> digits_at(std::string_view text, std::size_t at, std::size_t width) {
  // Widths here are at most 4, so value stays far inside int's range; a field that runs past the
  // text's end or holds any non-digit gives none.
  int value = 0;
  for (std::size_t i = at; i < at + width; ++i) {
    if (i >= text.size() || text[i] < '0' || text[i] > '9') return std::nullopt;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

// Checks only the length and the fixed characters of the form: each '0' position is left to
// digits_at, and the '+' position takes either sign.
bool separators_at(std::string_view text) {
  constexpr std::string_view form = "0000-00-00T00:00:00.00+00:00";
  if (text.size() != form.size()) return false;
  for (std::size_t i = 0; i < form.size(); ++i) {
    if (form[i] == '0') continue;
    if (form[i] == '+' ? text[i] != '+' && text[i] != '-' : text[i] != form[i]) return false;
  }
  return true;
}

// A member of another kind counts as missing, so a record given as the string "5" reads as no
// record at all.
const JsonValue* member(const JsonMembers& line, std::string_view name, JsonValue::Kind kind) {
  const auto found = line.find(name);
  return found != line.end() && found->second.kind == kind ? &found->second : nullptr;
}

std::optional<std::int64_t> whole_number(const JsonMembers& line, std::string_view name) {
  const JsonValue* value = member(line, name, JsonValue::Kind::number);
  // Only whole numbers from 0 to 9e15 pass; that bound is below 2^53, so each such double converts
  // to int64 exactly.
  if (!value || value->number < 0 || value->number > 9e15 || value->number != std::floor(value->number)) {
    return std::nullopt;
  }
  return static_cast<std::int64_t>(value->number);
}

std::string_view text_of(const JsonMembers& line, std::string_view name) {
  const JsonValue* value = member(line, name, JsonValue::Kind::string);
  return value ? std::string_view(value->text) : std::string_view();
}

std::string unsound(std::string_view why, std::size_t line) {
  return "events file " + std::string(why) + " line " + std::to_string(line) + "; read up to there";
}

}  // namespace

std::optional<WallTime> parse_wall_time(std::string_view text) {
  if (!separators_at(text)) return std::nullopt;
  const auto year = digits_at(text, 0, 4), month = digits_at(text, 5, 2), day = digits_at(text, 8, 2);
  const auto hour = digits_at(text, 11, 2), minute = digits_at(text, 14, 2), second = digits_at(text, 17, 2);
  const auto hundredth = digits_at(text, 20, 2), offset_hours = digits_at(text, 23, 2);
  const auto offset_minutes = digits_at(text, 26, 2);
  if (!year || !month || !day || !hour || !minute || !second || !hundredth || !offset_hours || !offset_minutes) {
    return std::nullopt;
  }
  const std::chrono::year_month_day date{std::chrono::year{*year}, std::chrono::month{unsigned(*month)},
                                         std::chrono::day{unsigned(*day)}};
  if (!date.ok() || *hour > 23 || *minute > 59 || *second > 59 || *offset_minutes > 59) return std::nullopt;
  // For "2026-03-07T10:00:00.00+01:00", local_seconds is the day count since 1970-01-01 times
  // 86400 plus 36000, and the offset is +60 minutes; the local time is kept as given, not shifted
  // by the offset.
  const auto days = static_cast<double>(std::chrono::sys_days(date).time_since_epoch().count());
  const double seconds = days * 86400.0 + *hour * 3600.0 + *minute * 60.0 + *second + *hundredth / 100.0;
  // Position 22 holds the sign that separators_at allowed to be '+' or '-'.
  const int offset = (*offset_hours * 60 + *offset_minutes) * (text[22] == '-' ? -1 : 1);
  return WallTime{seconds, offset};
}

std::string wall_time_text(const WallTime& start, double seconds) {
  // Rounding the whole sum to hundredths first lets 59.996 s carry into the next minute instead of
  // printing as 60.
  const auto hundredths = static_cast<std::int64_t>(std::llround((start.local_seconds + seconds) * 100.0));
  // Floor division by the 8,640,000 hundredths in a day, so a moment before 1970 lands on the day
  // before: hundredths -1 gives day_count -1 and of_day 8,639,999, which prints as 23:59:59.99.
  const std::int64_t day_count = hundredths / 8'640'000 - (hundredths % 8'640'000 < 0 ? 1 : 0);
  const std::int64_t of_day = hundredths - day_count * 8'640'000;
  const std::chrono::year_month_day date{std::chrono::sys_days(std::chrono::days(day_count))};
  const int offset = std::abs(start.utc_offset_minutes);
  char text[48];
  std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02d.%02d%c%02d:%02d", int(date.year()),
                unsigned(date.month()), unsigned(date.day()), int(of_day / 360'000), int(of_day / 6000 % 60),
                int(of_day / 100 % 60), int(of_day % 100), start.utc_offset_minutes < 0 ? '-' : '+', offset / 60,
                offset % 60);
  return text;
}

// Uses only lines ended by '\n' and returns the bytes up to and including the last one used, so
// text must start where the previous call stopped; lines_ keeps numbering from 1 across calls.
std::size_t EventsLogReader::take(std::string_view text) {
  std::size_t taken = 0;
  while (log_.warning.empty()) {
    const std::size_t end = text.find('\n', taken);
    if (end == std::string_view::npos) break;
    take_line(text.substr(taken, end - taken), ++lines_);
    taken = end + 1;
  }
  return taken;
}

// rest is what take left over: a last line with no line end, reported as the line after the last
// one counted.
void EventsLogReader::finish(std::string_view rest) {
  if (!rest.empty() && log_.warning.empty()) log_.warning = unsound("ends inside", lines_ + 1);
}

void EventsLogReader::take_line(std::string_view text, std::size_t number) {
  const std::optional<JsonMembers> line = parse_json_object_line(text);
  const std::string_view event = line ? text_of(*line, "event") : std::string_view();
  const std::optional<std::int64_t> record = line ? whole_number(*line, "record") : std::nullopt;
  const JsonValue* elapsed = line ? member(*line, "elapsed", JsonValue::Kind::number) : nullptr;
  // Every line needs a nonempty event text, a whole record count and a numeric elapsed time; any
  // other line, a blank one included, stops the reading.
  if (event.empty() || !record || !elapsed) {
    log_.warning = unsound("damaged at", number);
    return;
  }
  if (event == "start") {
    take_start(*line, *record, number);
    return;
  }
  // Events before the first start belong to no recording.
  if (log_.recordings.empty()) return;
  // Record counts are kept relative to the record number on the recording's start line; event
  // names not tested below are passed over without a warning.
  const EventPlace place{*record - start_record_, elapsed->number};
  if (event == "restart") {
    current().restarts.push_back(place);
  } else if (event == "mark") {
    take_mark(*line, place);
  } else if (event == "alarm") {
    take_alarm(*line, place);
  } else if (event == "end") {
    end_alarms(place);
  }
}

void EventsLogReader::take_start(const JsonMembers& line, std::int64_t record, std::size_t number) {
  // A format newer than this reader knows stops the reading with its own warning, checked before
  // the other fields so that it is not reported as damage.
  const JsonValue* format = member(line, "format", JsonValue::Kind::number);
  if (format && format->number > newest_format) {
    log_.warning = unsound("from a newer chartrec at", number);
    return;
  }
  const std::optional<WallTime> time = parse_wall_time(text_of(line, "time"));
  const std::optional<std::int64_t> offset = whole_number(line, "data_file_bytes_before");
  if (!format || !time || !offset) {
    log_.warning = unsound("damaged at", number);
    return;
  }
  start_record_ = record;
  std::optional<double> back_after;
  if (text_of(line, "previous_end") == "unclean") {
    const JsonValue* gap = member(line, "gap", JsonValue::Kind::number);
    back_after = gap ? gap->number : 0.0;
  }
  log_.recordings.push_back({static_cast<std::uint64_t>(*offset), *time, back_after, {}, {}, {}});
}

void EventsLogReader::take_mark(const JsonMembers& line, const EventPlace& place) {
  const std::optional<std::int64_t> number = whole_number(line, "mark");
  // Mark numbers outside 1 to 9 are dropped without a warning.
  if (number && *number >= 1 && *number <= 9) current().marks.push_back({place, static_cast<int>(*number)});
}

void EventsLogReader::take_alarm(const JsonMembers& line, const EventPlace& place) {
  const std::optional<std::int64_t> channel = whole_number(line, "channel");
  const JsonValue* active = member(line, "active", JsonValue::Kind::boolean);
  const std::string kind(text_of(line, "kind"));
  // whole_number already refuses negatives, so only channels 0 and 1 pass; a missing kind reads as
  // empty text and matches other alarms without a kind.
  if (!channel || !active || *channel > 1) return;
  // An alarm switched on while the same channel and kind is already open, or off while none is,
  // changes nothing, so repeated switches make one span.
  AlarmSpan* open = open_alarm(static_cast<int>(*channel), kind);
  if (active->boolean && !open) current().alarms.push_back({static_cast<int>(*channel), kind, place, std::nullopt});
  if (!active->boolean && open) open->to = place;
}

AlarmSpan* EventsLogReader::open_alarm(int channel, const std::string& kind) {
  for (AlarmSpan& span : current().alarms) {
    if (!span.to && span.channel == channel && span.kind == kind) return &span;
  }
  return nullptr;
}

// A recording's end ends every alarm still on; one that ended without
// telling it leaves them on to its last record.
void EventsLogReader::end_alarms(const EventPlace& place) {
  for (AlarmSpan& span : current().alarms) {
    if (!span.to) span.to = place;
  }
}

EventsLog parse_events_log(std::string_view text) {
  EventsLogReader reader;
  // One pass over a whole text: take reads every complete line, and finish judges whatever follows
  // the last line end.
  reader.finish(text.substr(reader.take(text)));
  return reader.log();
}

const RecordingEvents* events_of(const EventsLog* events, const Recording& recording) {
  // A recording is matched by the data-file offset of its first block against each start line's
  // data_file_bytes_before; the first match wins, and a recording with no blocks has no events.
  if (!events || recording.blocks().empty()) return nullptr;
  for (const RecordingEvents& told : events->recordings) {
    if (told.data_file_offset == recording.blocks().front().offset) return &told;
  }
  return nullptr;
}

}  // namespace chartview
