/*
 * Turns data file records and program events into the store's line protocol text. A record line
 * that chart::record_of_line accepts is read into its elapsed time and up to two readings.
 * RecordLineWriter builds each channel's series and field name once per recording, then appends
 * one line per reading. Mark and alarm lines each build their own series and fields. Every tag
 * value passes through append_tag's escaping, and every line ends with a blank, the millisecond
 * timestamp and an LF.
 */
#include "outlets/ship/line_protocol.h"

#include <charconv>
#include <cmath>

#include "chart/data_record.h"
#include "quantities/units.h"

namespace outlets::ship {
namespace {

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// A tag's value with the protocol's separators escaped; a line end, which
// no escape lets through, becomes a blank.
void append_tag(std::string& out, std::string_view key, std::string_view value) {
  out += ',';
  out += key;
  out += '=';
  for (char c : value) {
    if (c == '\n' || c == '\r') c = ' ';
    if (c == ',' || c == '=' || c == ' ' || c == '\\') out += '\\';
    out += c;
  }
}

void append_series(std::string& out, std::string_view measurement, const SeriesTags& tags) {
  out += measurement;
  append_tag(out, "host", tags.host);
  append_tag(out, "file", tags.file);
}

void append_number(std::string& out, double value) {
  char text[32];
  // The shortest text that reads back to the same double; if to_chars fails, nothing is appended.
  const auto [end, error] = std::to_chars(text, text + sizeof text, value);
  out.append(text, error == std::errc{} ? end : text);
}

void append_integer(std::string& out, std::int64_t value) {
  out += std::to_string(value);
  out += 'i';
}

// A line's end: a blank, the timestamp and a LF.
struct TimestampText {
  explicit TimestampText(std::int64_t ms) {
    text[0] = ' ';
    // The buffer has 24 chars: the blank, at most 20 for an int64 ("-9223372036854775808"), then
    // the LF. Stopping to_chars one char short of the end always leaves room for that LF.
    char* const end = std::to_chars(text + 1, text + sizeof text - 1, ms).ptr;
    *end = '\n';
    size = static_cast<std::size_t>(end + 1 - text);
  }
  std::string_view view() const { return {text, size}; }
  char text[24];
  std::size_t size = 0;
};

void append_timestamp(std::string& out, std::int64_t ms) { out += TimestampText(ms).view(); }

// A voltage in mV without a scaling ships as it did before channels had
// meanings, whatever else the instrument says of it, so that its series
// and a resend of its lines stay the same.
bool ships_as_millivolts(const quantities::ChannelMeaning& meaning) {
  return meaning.quantity == quantities::Quantity::voltage && meaning.unit == "mV" && !meaning.scaling;
}

// The fields of a record line, each after its blanks; a value too wide for
// its field was written as "%", perhaps blanks, then the number.
bool read_fields(std::string_view line, RecordFields& record) {
  std::size_t p = 0;
  int count = 0;
  while (true) {
    while (p < line.size() && is_blank(line[p])) ++p;
    if (p == line.size()) break;
    // The "%" that marks a value too wide for its field is dropped, along with any blanks after
    // it, before the number is read.
    if (line[p] == '%') {
      ++p;
      while (p < line.size() && is_blank(line[p])) ++p;
    }
    double value = 0.0;
    const auto [stop, error] = std::from_chars(line.data() + p, line.data() + line.size(), value);
    // Only the elapsed time and two readings fit, so a fourth number makes the line no record, as
    // does text that is not a number.
    if (error != std::errc{} || count == 3) return false;
    p = static_cast<std::size_t>(stop - line.data());
    if (count == 0) {
      record.elapsed = value;
    } else {
      record.millivolts[static_cast<std::size_t>(count - 1)] = value;
    }
    ++count;
  }
  // "12.5 3.1" gives count 2, which is one reading; "12.5" alone gives count 1 and is refused.
  record.readings = count - 1;
  return count >= 2;
}

}  // namespace

std::optional<RecordFields> record_fields(std::string_view line) {
  if (!chart::record_of_line(line)) return std::nullopt;
  RecordFields record;
  if (!read_fields(line, record)) return std::nullopt;
  return record;
}

// The elapsed seconds are rounded to the nearest millisecond: start 1000 and elapsed 0.0016 give
// 1000 + 2 = 1002.
std::int64_t timestamp_ms(std::int64_t start_ms, double elapsed) { return start_ms + std::llround(elapsed * 1000.0); }

int append_record_lines(std::string& out, const SeriesTags& tags, const RecordFields& record,
                        const std::array<bool, 2>& channels, std::int64_t ms) {
  // A writer with default meanings is made on each call, so the series text is rebuilt for every
  // record.
  return RecordLineWriter(tags).append(out, record, channels, ms);
}

RecordLineWriter::RecordLineWriter(const SeriesTags& tags, const quantities::ChannelMeanings& meanings)
    : meanings_(meanings) {
  for (std::size_t channel = 0; channel < heads_.size(); ++channel) {
    const quantities::ChannelMeaning& meaning = meanings[channel];
    std::string& head = heads_[channel];
    append_series(head, "chartrec", tags);
    head += channel == 0 ? ",channel=0" : ",channel=1";
    // A plain millivolt channel gets no quantity or unit tag, so its series text stays the same as
    // a channel without meanings.
    if (ships_as_millivolts(meaning)) {
      head += " reading_mv=";
      continue;
    }
    append_tag(head, "quantity", quantities::quantity_name(meaning.quantity));
    append_tag(head, "unit", meaning.scaling ? meaning.scaling->unit : meaning.unit);
    // A mV channel keeps reading_mv even when it is scaled; any other unit names its field through
    // column_unit_text.
    head += meaning.unit == "mV" ? " reading_mv=" : " reading_" + quantities::column_unit_text(meaning.unit) + "=";
  }
}

int RecordLineWriter::append(std::string& out, const RecordFields& record, const std::array<bool, 2>& channels,
                             std::int64_t ms) const {
  // Channels {false, true} with one reading put that reading under channel 1. Otherwise the first
  // reading goes to channel 0 and the second to channel 1.
  const bool only_second = record.readings == 1 && channels[1] && !channels[0];
  // The timestamp text is made once and shared by every line of the record.
  const TimestampText timestamp(ms);
  for (int i = 0; i < record.readings; ++i) {
    const std::size_t channel = only_second || i == 1 ? 1 : 0;
    const double recorded = record.millivolts[static_cast<std::size_t>(i)];
    out += heads_[channel];
    append_number(out, recorded);
    if (meanings_[channel].scaling) {
      out += ",scaled=";
      append_number(out, quantities::shown_value(meanings_[channel], recorded));
    }
    out += timestamp.view();
  }
  return record.readings;
}

void append_mark_line(std::string& out, const SeriesTags& tags, int mark, std::int64_t scan, std::string_view note,
                      std::int64_t ms) {
  append_series(out, "chartrec_mark", tags);
  // Tags must come before the blank that starts the fields, so the note is appended before "
  // mark=".
  if (!note.empty()) append_tag(out, "note", note);
  out += " mark=";
  append_integer(out, mark);
  out += ",scan=";
  append_integer(out, scan);
  append_timestamp(out, ms);
}

void append_alarm_line(std::string& out, const SeriesTags& tags, const events::AlarmChange& change, std::int64_t ms) {
  append_series(out, "chartrec_alarm", tags);
  out += change.channel == 0 ? ",channel=0" : ",channel=1";
  out += change.kind == events::AlarmKind::above ? ",kind=above" : ",kind=below";
  out += " active=";
  // active is written as the integer 1 or 0.
  append_integer(out, change.active ? 1 : 0);
  out += ",threshold_mv=";
  append_number(out, change.threshold_millivolts);
  out += ",reading_mv=";
  append_number(out, change.millivolts);
  append_timestamp(out, ms);
}

}  // namespace outlets::ship
