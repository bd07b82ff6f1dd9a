/*
 * Builds the JSON text of the program's watched state. status_json writes everything the page
 * shows, viewer_status_json writes only the program, the machine and the store, and
 * write_meter_reading writes the meter's readout line for both. Every writer appends to one
 * JsonText in order, a key and then its value. Each optional part therefore writes null after its
 * key instead of leaving the key without a value, save the few keys below that are left out
 * altogether.
 */
#include "outlets/web/status_json.h"

#include <string_view>

#include "outlets/web/channel_units.h"

#include "console/cp437.h"
#include "event_lines/events_json.h"
#include "outlets/ship/ship_report.h"

namespace outlets::web {
namespace {

void write_data_file(json::JsonText& json, const WatchedProgram& program) {
  // has_data_file looks at the path, not the name, and without a path the key is null rather than
  // an empty object, so a page tells "no file" from a file of zero bytes.
  if (!program.has_data_file()) {
    json.null();
    return;
  }
  json.begin_object();
  // The name is kept as the user typed it, in CP437, and is turned to UTF-8 so that the JSON
  // string holds valid text.
  json.key("name").string(console::cp437_text_to_utf8(program.data_file_name));
  json.key("bytes").number(program.data_file_bytes);
  json.key("records").number(program.data_file_records);
  json.end_object();
}

void write_machine(json::JsonText& json, const WatchedProgram& program) {
  json.key("host").string(program.host);
  json.key("board");
  if (program.board.empty()) {
    json.null();
  } else {
    json.string(program.board);
  }
}

void write_end(json::JsonText& json, const events::RecordingEnd& end) {
  json.begin_object();
  json.key("cause").string(events::end_cause_name(end.cause));
  // Only a fault carries a message; every other cause is told by its name alone.
  if (end.cause == events::EndCause::fault) json.key("message").string(end.fault_message);
  json.end_object();
}

// A meter's volts, and where they are an overload (null), the side it
// lies on, so that a page tells OL from -OL.
void write_meter_volts(json::JsonText& json, std::string_view volts_key, std::string_view side_key, float volts) {
  json.key(volts_key);
  write_volts(json, volts);
  // overload_side takes millivolts, hence the times 1000: 2.5 V goes in as 2500. The side key is
  // written only when there is a side, so for a reading in range it is absent, not null.
  if (const auto side = overload_side(static_cast<double>(volts) * 1000.0)) json.key(side_key).string(*side);
}

}  // namespace

void write_meter_reading(json::JsonText& json, const events::MeterReading& reading) {
  json.begin_object();
  json.key("number").number(reading.number);
  json.key("channel").number(reading.channel);
  json.key("bipolar").boolean(reading.bipolar);
  json.key("points_averaged").number(reading.points_averaged);
  write_meter_volts(json, "volts", "overload", reading.volts);
  write_meter_volts(json, "minimum_volts", "minimum_overload", reading.minimum_volts);
  write_meter_volts(json, "maximum_volts", "maximum_overload", reading.maximum_volts);
  json.key("spread_volts");
  write_volts(json, reading.spread_volts);
  json.key("digital_input").boolean(reading.digital_input);
  write_meter_unit(json, reading);
  json.end_object();
}

std::string status_json(const WatchedProgram& program) {
  json::JsonText json;
  json.begin_object();
  json.key("program").string(program.program_name);
  json.key("version").string(program.version);
  // While the program has not ended, the pause key's hold overrides the state: recording with
  // paused set reads "paused". An ended program reads "ended" even with paused still set.
  const bool held = program.paused && program.state != events::ProgramState::ended;
  json.key("state").string(events::state_name(held ? events::ProgramState::paused : program.state));
  json.key("run").string(program.run);
  json.key("recording").number(program.recordings);
  json.key("settings");
  // Settings exist only once a recording has started; until then the key is null.
  if (program.settings) {
    event_lines::write_recording_settings(json, *program.settings);
    json.key("base_address").number(program.settings->base_address);
    json.key("clock_class").string(program.settings->clock_class);
    write_channel_units(json, *program.settings);
  } else {
    json.null();
  }
  json.key("data_file");
  write_data_file(json, program);
  json.key("scans").number(program.scans);
  json.key("missed").number(program.missed_scans);
  json.key("stale").number(program.stale_scans);
  json.key("elapsed").decimal(program.elapsed, 2);
  // Both come from the two channels of the last scan, as WatchedProgram::apply kept them.
  write_millivolts(json, program.millivolts);
  write_overload_sides(json, program.millivolts);
  json.key("ended");
  if (program.end) {
    write_end(json, *program.end);
  } else {
    json.null();
  }
  json.key("program_ended");
  if (program.program_end) {
    write_end(json, *program.program_end);
  } else {
    json.null();
  }
  json.key("reading");
  if (program.reading) {
    write_meter_reading(json, *program.reading);
  } else {
    json.null();
  }
  write_machine(json, program);
  // Without a shipper the key is left out, not set to null.
  if (program.ship) ship::write_ship_json(json.key("ship"), *program.ship);
  json.end_object();
  return json.text();
}

std::string viewer_status_json(const WatchedProgram& program) {
  json::JsonText json;
  json.begin_object();
  json.key("program").string(program.program_name);
  json.key("version").string(program.version);
  // A viewer's server watches no running program, so live is always false here.
  json.key("live").boolean(false);
  write_machine(json, program);
  // The store key appears only when a store is set; it is left out otherwise.
  if (!program.store.empty()) json.key("store").string(program.store);
  json.end_object();
  return json.text();
}

}  // namespace outlets::web
