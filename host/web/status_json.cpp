/*
 * Builds the status document of the watched program as one JSON object through JsonText. Its keys
 * come in a fixed order, and settings, data file, end and reading are nested objects. Each of
 * those four is written as null when the program holds none. Enumerations go out as fixed
 * lowercase names.
 */
#include "host/web/status_json.h"

namespace host::web {
namespace {

// The return after the switch serves a value outside the listed enumerators, which is named
// "fault".
std::string_view end_cause_name(events::EndCause cause) {
  switch (cause) {
    case events::EndCause::exit_key:
      return "exit_key";
    case events::EndCause::user_break:
      return "user_break";
    case events::EndCause::signal:
      return "signal";
    case events::EndCause::fault:
      return "fault";
  }
  return "fault";
}

void write_settings(JsonText& json, const events::RecordingSettings& settings) {
  json.begin_object();
  // Two booleans, channel 0 first, then channel 1.
  json.key("channels").begin_array().boolean(settings.channel_on[0]).boolean(settings.channel_on[1]).end_array();
  json.key("plot_interval").number(settings.plot_interval);
  json.key("averaging").number(settings.averaging_count);
  json.key("positive_full_scale").number(settings.positive_full_scale);
  json.key("negative_full_scale").number(settings.negative_full_scale);
  json.key("vertical_index").number(settings.vertical_index);
  json.key("horizontal_index").number(settings.horizontal_index);
  json.key("base_address").number(settings.base_address);
  json.key("clock").string(settings.clock_class);
  json.end_object();
}

void write_data_file(JsonText& json, const WatchedProgram& program) {
  // Without a data file the value is null, not an object with empty fields.
  if (!program.has_data_file()) {
    json.null();
    return;
  }
  json.begin_object();
  json.key("name").string(program.data_file_name);
  json.key("bytes").number(program.data_file_bytes);
  json.key("records").number(program.data_file_records);
  json.end_object();
}

void write_end(JsonText& json, const events::RecordingEnd& end) {
  json.begin_object();
  json.key("cause").string(end_cause_name(end.cause));
  // The message is written whatever the cause, as the end record holds it.
  json.key("fault").string(end.fault_message);
  json.end_object();
}

}  // namespace

// A value outside the listed states is named "menu".
std::string_view state_name(events::ProgramState state) {
  switch (state) {
    case events::ProgramState::menu:
      return "menu";
    case events::ProgramState::recording:
      return "recording";
    case events::ProgramState::paused:
      return "paused";
    case events::ProgramState::ended:
      return "ended";
  }
  return "menu";
}

// Writes only the object, so the caller places its key first or writes it as an array element.
void write_meter_reading(JsonText& json, const events::MeterReading& reading) {
  json.begin_object();
  json.key("number").number(reading.number);
  json.key("channel").number(reading.channel);
  json.key("bipolar").boolean(reading.bipolar);
  json.key("points_averaged").number(reading.points_averaged);
  json.key("volts").number(reading.volts);
  json.key("minimum_volts").number(reading.minimum_volts);
  json.key("maximum_volts").number(reading.maximum_volts);
  json.key("spread_volts").number(reading.spread_volts);
  json.key("digital_input").boolean(reading.digital_input);
  json.end_object();
}

// Key names differ from field names where shown: "recording" holds the count of recordings and
// "missed" the missed scans.
std::string status_json(const WatchedProgram& program) {
  JsonText json;
  json.begin_object();
  json.key("program").string(program.program_name);
  json.key("version").string(program.version);
  json.key("state").string(state_name(program.state));
  json.key("recording").number(program.recordings);
  // The key leaves after_key_ set, so the object or null that follows gets no comma before it.
  json.key("settings");
  if (program.settings) {
    write_settings(json, *program.settings);
  } else {
    json.null();
  }
  json.key("data_file");
  write_data_file(json, program);
  json.key("scans").number(program.scans);
  json.key("missed").number(program.missed_scans);
  json.key("elapsed").number(program.elapsed);
  // The two channels' millivolts, channel 0 first; a value that is not finite is written as null.
  json.key("millivolts").begin_array().number(program.millivolts[0]).number(program.millivolts[1]).end_array();
  json.key("ended");
  if (program.end) {
    write_end(json, *program.end);
  } else {
    json.null();
  }
  json.key("reading");
  if (program.reading) {
    write_meter_reading(json, *program.reading);
  } else {
    json.null();
  }
  json.end_object();
  return json.text();
}

}  // namespace host::web
