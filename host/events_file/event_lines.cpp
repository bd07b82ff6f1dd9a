/*
 * Turns each recording event into one JSON line for the events file. Every line starts from
 * event_object, which supplies the event name, time, elapsed seconds and record number; each line
 * function adds its own fields and serializes the object. Voltages are scaled to millivolts and
 * written with fixed decimals through decimal_text, which reuses the console's number templates
 * and falls back to the shortest float text. PC text is converted character by character from code
 * page 437 to UTF-8.
 */
#include "host/events_file/event_lines.h"

#include <charconv>
#include <cmath>

#include "console/numbers.h"
#include "events/alarm.h"
#include "host/cp437.h"
#include "host/events_file/json_object.h"

namespace host {
namespace {

// The shortest text that reads back as the same float.
std::string shortest_text(float value) {
  char text[32];
  // 32 bytes is more than any float's shortest form needs.
  const auto result = std::to_chars(text, text + sizeof text, value);
  return std::string(text, result.ptr);
}

// Scaled in double, so 0.005f gives 0.005 times 1000 computed at double precision before
// narrowing.
float millivolts_of(float volts) { return static_cast<float>(static_cast<double>(volts) * 1000.0); }

std::string utf8_of_pc_text(const std::string& pc_text) {
  std::string utf8;
  for (char c : pc_text) utf8 += cp437_to_utf8(static_cast<std::uint8_t>(c));
  return utf8;
}

JsonObject event_object(std::string_view event, const EventMoment& at) {
  JsonObject object;
  object.text("event", event).text("time", at.time).number("elapsed", decimal_text(at.elapsed, 2));
  object.integer("record", at.record);
  return object;
}

// Lists only the channels that are on: {true,true} gives "[0,1]", {false,true} gives "[1]", none
// gives "[]".
std::string channels_array(const std::array<bool, 2>& channel_on) {
  std::string array = "[";
  for (int channel = 0; channel < 2; ++channel) {
    if (!channel_on[static_cast<std::size_t>(channel)]) continue;
    // A comma only once something follows the opening bracket.
    if (array.size() > 1) array += ',';
    array += std::to_string(channel);
  }
  return array + ']';
}

JsonObject settings_object(const events::RecordingSettings& s) {
  JsonObject settings;
  settings.array("channels", channels_array(s.channel_on))
      .number("plot_interval", shortest_text(s.plot_interval))
      .integer("averaging_count", s.averaging_count)
      .number("positive_full_scale_mv", decimal_text(millivolts_of(s.positive_full_scale), 3))
      .number("negative_full_scale_mv", decimal_text(millivolts_of(s.negative_full_scale), 3))
      .number("vertical_index_mv", decimal_text(millivolts_of(s.vertical_index), 3))
      .number("horizontal_index", shortest_text(s.horizontal_index));
  return settings;
}

std::string_view cause_name(events::EndCause cause) {
  switch (cause) {
    case events::EndCause::exit_key: return "exit_key";
    case events::EndCause::user_break: return "break";
    case events::EndCause::signal: return "signal";
    case events::EndCause::fault: return "fault";
  }
  // An out-of-range cause is written as a fault.
  return "fault";
}

}  // namespace

std::string decimal_text(float value, int decimals) {
  // NaN and infinities have no JSON number form.
  if (!std::isfinite(value)) return "null";
  // Fifteen integer places, then the requested decimals: decimals 3 gives "###############.###".
  const std::string field = "###############." + std::string(static_cast<std::size_t>(decimals), '#');
  std::string text = console::format_template(field, value);
  // Beyond the field: the shortest text, which JSON reads as well.
  if (text.front() == '%') return shortest_text(value);
  // The template pads on the left; for 2.5 with 2 decimals the blanks are dropped to leave "2.50".
  return text.substr(text.find_first_not_of(' '));
}

std::string start_line(const EventMoment& at, const events::RecordingStart& start, const MachineFacts& machine) {
  JsonObject line = event_object("start", at);
  line.integer("format", events_file_format)
      .text("program", machine.program)
      .text("version", machine.version)
      .object("settings", settings_object(start.settings))
      .integer("base_address", start.settings.base_address)
      .text("clock_class", start.settings.clock_class)
      .text("board", machine.board);
  // The wiring text is written only for simulated boards.
  if (machine.board == "sim") line.text("sim", machine.sim_wiring);
  line.text("data_file", utf8_of_pc_text(start.data_file_name))
      .integer("data_file_bytes_before", static_cast<std::int64_t>(start.data_file_bytes_before));
  return line.str();
}

std::string restart_line(const EventMoment& at, const events::RecordingSettings& settings) {
  return event_object("restart", at).object("settings", settings_object(settings)).str();
}

std::string mark_line(const EventMoment& at, const events::Mark& mark) {
  return event_object("mark", at).integer("mark", mark.number).integer("scan", mark.scan).str();
}

std::string alarm_line(const EventMoment& at, const events::AlarmChange& change) {
  return event_object("alarm", at)
      .integer("channel", change.channel)
      .text("kind", events::alarm_kind_name(change.kind))
      .number("threshold_mv", decimal_text(change.threshold_millivolts, 3))
      .boolean("active", change.active)
      .number("millivolts", decimal_text(change.millivolts, 3))
      .integer("scan", change.scan)
      .str();
}

std::string missed_line(const MissedRun& run) {
  // The line's moment is the run's first missed scan; last_record and last_elapsed mark where the
  // run ended.
  return event_object("missed", run.first)
      .integer("scans", run.scans)
      .integer("last_record", run.last_record)
      .number("last_elapsed", decimal_text(run.last_elapsed, 2))
      .str();
}

std::string end_line(const EventMoment& at, const events::RecordingEnd& end) {
  JsonObject line = event_object("end", at);
  line.text("cause", cause_name(end.cause));
  // Only a fault carries a message.
  if (end.cause == events::EndCause::fault) line.text("message", end.fault_message);
  return line.str();
}

}  // namespace host
