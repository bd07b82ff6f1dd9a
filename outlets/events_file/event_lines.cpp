/*
 * Turns each recording event into one JSON line without its line feed. Each builder starts from
 * event_object, which opens the object and writes event, time, elapsed and record. It then adds
 * its own members in a fixed order and closes the object with end_object, returning the finished
 * text.
 */
#include "outlets/events_file/event_lines.h"

#include "console/cp437.h"
#include "outlets/json/json_text.h"
#include "outlets/json/events_json.h"

namespace outlets {
namespace {

// An event's line as far as every event has it; the caller adds its own
// members and closes the object.
JsonText event_object(std::string_view event, const EventMoment& at) {
  JsonText line;
  line.begin_object();
  line.key("event").string(event).key("time").string(at.time);
  // Elapsed seconds are written with two decimals, the way the data file writes a number.
  line.key("elapsed").decimal(at.elapsed, 2);
  line.key("record").number(at.record);
  return line;
}

}  // namespace

std::string start_line(const EventMoment& at, const events::RecordingStart& start, const MachineFacts& machine,
                       const std::optional<UncleanEnd>& previous) {
  JsonText line = event_object("start", at);
  line.key("format").number(events_file_format);
  line.key("program").string(machine.program).key("version").string(machine.version);
  line.key("settings");
  write_recording_settings(line, start.settings);
  line.key("base_address").number(start.settings.base_address);
  line.key("clock_class").string(start.settings.clock_class);
  line.key("board").string(machine.board);
  // The simulated wiring member appears only for the board named "sim".
  if (machine.board == "sim") line.key("sim").string(machine.sim_wiring);
  // The data file's name is converted from CP437 to UTF-8, since JSON text is UTF-8.
  line.key("data_file").string(console::cp437_text_to_utf8(start.data_file_name));
  line.key("data_file_bytes_before").number(start.data_file_bytes_before);
  // Only a start after an unclean end names previous_end; a clean or unknown end leaves both
  // members out. The gap is a double and is narrowed to float for decimal(), then written with two
  // decimals.
  if (previous) {
    line.key("previous_end").string("unclean");
    line.key("gap").decimal(static_cast<float>(previous->gap), 2);
  }
  return line.end_object().text();
}

std::string restart_line(const EventMoment& at, const events::RecordingSettings& settings) {
  JsonText line = event_object("restart", at);
  line.key("settings");
  write_recording_settings(line, settings);
  return line.end_object().text();
}

std::string mark_line(const EventMoment& at, const events::Mark& mark) {
  JsonText line = event_object("mark", at);
  line.key("mark").number(mark.number).key("scan").number(mark.scan);
  return line.end_object().text();
}

std::string alarm_line(const EventMoment& at, const events::AlarmChange& change) {
  JsonText line = event_object("alarm", at);
  write_alarm_change_members(line, change);
  return line.end_object().text();
}

std::string missed_line(const MissedRun& run) {
  JsonText line = event_object("missed", run.first);
  // A missed line stands at its run's first late scan and adds how many scans were late, plus the
  // record and elapsed time of the last one.
  line.key("scans").number(run.scans).key("last_record").number(run.last_record);
  line.key("last_elapsed").decimal(run.last_elapsed, 2);
  return line.end_object().text();
}

std::string end_line(const EventMoment& at, const events::RecordingEnd& end) {
  JsonText line = event_object("end", at);
  line.key("cause").string(events::end_cause_name(end.cause));
  // A message member is written only for a fault cause.
  if (end.cause == events::EndCause::fault) line.key("message").string(end.fault_message);
  return line.end_object().text();
}

}  // namespace outlets
