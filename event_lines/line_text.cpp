/*
 * Turns an EventLine into one line of JSON text. line_text first writes the members every event
 * shares: its name, wall time, elapsed and record. std::visit then picks the add_members overload
 * for the event's alternative, which appends that kind's own members into the same open object
 * before it is closed. Settings, alarm changes and meanings are written by helpers from
 * events_json and meanings_json, so those values take the same form wherever they are written.
 */
#include "event_lines/line_text.h"

#include "event_lines/events_json.h"
#include "event_lines/meanings_json.h"
#include "json/json_text.h"

namespace event_lines {
namespace {

using json::JsonText;

// The settings object comes first, and base_address and clock_class follow it at the top level.
// The sim wiring or device is written only for the board that uses it: board "sim" gives a "sim"
// member and no "device".
void add_members(JsonText& line, const Start& start) {
  line.key("format").number(start.format);
  line.key("program").string(start.machine.program).key("version").string(start.machine.version);
  line.key("settings");
  write_recording_settings(line, start.settings);
  line.key("base_address").number(start.settings.base_address);
  line.key("clock_class").string(start.settings.clock_class);
  line.key("board").string(start.machine.board);
  if (start.machine.board == "sim") line.key("sim").string(start.machine.sim_wiring);
  if (start.machine.board == "sigrok") line.key("device").string(start.machine.device);
  line.key("data_file").string(start.data_file);
  line.key("data_file_bytes_before").number(start.data_file_bytes_before);
  // previous_end and gap appear only when the start carries an unclean gap, which is written with
  // two decimals.
  if (start.unclean_gap) {
    line.key("previous_end").string("unclean");
    line.key("gap").decimal(static_cast<float>(*start.unclean_gap), 2);
  }
}

void add_members(JsonText& line, const Restart& restart) {
  line.key("settings");
  write_recording_settings(line, restart.settings);
}

void add_members(JsonText& line, const MarkPlaced& mark) {
  line.key("mark").number(mark.mark).key("scan").number(mark.scan);
  if (!mark.note.empty()) line.key("note").string(mark.note);
}

void add_members(JsonText& line, const AlarmChanged& alarm) { write_alarm_change_members(line, alarm.change); }

void add_members(JsonText& line, const Missed& missed) {
  line.key("scans").number(missed.scans).key("last_record").number(missed.last_record);
  line.key("last_elapsed").decimal(static_cast<float>(missed.last_elapsed), 2);
}

void add_members(JsonText& line, const MeaningChanged& change) {
  line.key("channel").number(change.channel).key("scan").number(change.scan);
  write_meaning_members(line, change.meaning);
}

void add_members(JsonText& line, const Ended& ended) {
  if (ended.data_file_bytes) line.key("data_file_bytes").number(*ended.data_file_bytes);
  if (ended.cause) line.key("cause").string(events::end_cause_name(*ended.cause));
  // A message is written only for a fault cause. An absent cause compares unequal to fault, so it
  // writes no message.
  if (ended.cause == events::EndCause::fault) line.key("message").string(ended.message);
}

void add_members(JsonText&, const OtherEvent&) {}

}  // namespace

std::string line_text(const EventLine& event) {
  const Moment& at = moment_of(event);
  JsonText line;
  line.begin_object();
  line.key("event").string(event_name(event)).key("time").string(at.time);
  line.key("elapsed").decimal(static_cast<float>(at.elapsed), 2);
  line.key("record").number(at.record);
  std::visit([&line](const auto& members) { add_members(line, members); }, event);
  return line.end_object().text();
}

}  // namespace event_lines
