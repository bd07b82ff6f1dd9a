/*
 * Formats server-sent events text. Each builder writes its payload as one-line JSON through
 * json::JsonText, and event_text frames it with an event line, an optional id line and a data
 * line, ending in a blank line. Scans use their scan number as the id and readings take the id
 * they are given. State, mark and alarm events carry no id, and a gap carries the last id it
 * skipped.
 */
#include "outlets/web/sse_text.h"

#include "event_lines/events_json.h"
#include "json/json_text.h"
#include "outlets/web/channel_units.h"
#include "outlets/web/status_json.h"

namespace outlets::web {
namespace {

// JSON text holds no line end, so one data line carries it.
std::string event_text(std::string_view name, const std::string* id, std::string_view data) {
  std::string text;
  // The extra 32 bytes cover the field names and line ends.
  text.reserve(name.size() + data.size() + 32);
  text += "event: ";
  text += name;
  text += '\n';
  // Without an id there is no id line, so the client's last event id stays as it was.
  if (id) {
    text += "id: ";
    text += *id;
    text += '\n';
  }
  text += "data: ";
  text += data;
  // The blank line ends the event.
  text += "\n\n";
  return text;
}

std::string event_text(std::string_view name, std::int64_t id, std::string_view data) {
  const std::string id_text = std::to_string(id);
  return event_text(name, &id_text, data);
}

}  // namespace

std::string scan_event(const events::Scan& scan) {
  json::JsonText json;
  json.begin_object();
  json.key("scan").number(scan.number);
  json.key("elapsed").decimal(scan.elapsed, 2);
  write_millivolts(json, scan.millivolts);
  write_overload_sides(json, scan.millivolts);
  json.key("missed").boolean(scan.missed);
  json.key("bytes").number(scan.data_file_bytes);
  json.end_object();
  return event_text("scan", scan.number, json.text());
}

std::string reading_event(const events::MeterReading& reading, std::int64_t id) {
  json::JsonText json;
  write_meter_reading(json, reading);
  return event_text("reading", id, json.text());
}

std::string state_event(std::string_view status_json) { return event_text("state", nullptr, status_json); }

std::string gap_event(std::int64_t skipped, std::int64_t last_skipped_id) {
  json::JsonText json;
  json.begin_object().key("skipped").number(skipped).end_object();
  // The gap's id is its last skipped id, so a client that reconnects reports it as its last event
  // id.
  return event_text("gap", last_skipped_id, json.text());
}

std::string mark_event(const events::Mark& mark) {
  json::JsonText json;
  json.begin_object();
  json.key("mark").number(mark.number);
  json.key("scan").number(mark.scan);
  json.key("elapsed").decimal(mark.elapsed, 2);
  if (!mark.note.empty()) json.key("note").string(mark.note);
  json.end_object();
  return event_text("mark", nullptr, json.text());
}

std::string alarm_event(const events::AlarmChange& change) {
  json::JsonText json;
  json.begin_object();
  event_lines::write_alarm_change_members(json, change);
  json.key("elapsed").decimal(change.elapsed, 2);
  json.end_object();
  return event_text("alarm", nullptr, json.text());
}

// A line starting with a colon is a comment that clients ignore, so it keeps the connection active
// without producing an event.
std::string_view keep_alive_comment() { return ": keep-alive\n\n"; }

// The retry field sets the client's delay in milliseconds before it reconnects.
std::string retry_field(int milliseconds) { return "retry: " + std::to_string(milliseconds) + "\n\n"; }

}  // namespace outlets::web
