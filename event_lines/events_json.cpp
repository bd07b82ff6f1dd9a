/*
 * Writes a recording's settings and an alarm change as JSON through JsonText, with volts turned
 * into millivolts to three decimals; line_reading.cpp reads the same member names back.
 */
#include "event_lines/events_json.h"

#include "event_lines/meanings_json.h"
#include "events/alarm.h"

namespace event_lines {
namespace {

// Multiplied in double and rounded once to float: for example, 0.5 V gives 500.
float millivolts_of(float volts) { return static_cast<float>(static_cast<double>(volts) * 1000.0); }

}  // namespace

void write_recording_settings(json::JsonText& json, const events::RecordingSettings& s) {
  json.begin_object();
  json.key("channels").begin_array();
  // Only channels 0 and 1 exist, and a channel that is off is left out of the list, so with both
  // off the array is empty.
  for (int channel = 0; channel < 2; ++channel) {
    if (s.channel_on[static_cast<std::size_t>(channel)]) json.number(channel);
  }
  json.end_array();
  json.key("plot_interval").number(s.plot_interval);
  json.key("averaging_count").number(s.averaging_count);
  json.key("positive_full_scale_mv").decimal(millivolts_of(s.positive_full_scale), 3);
  json.key("negative_full_scale_mv").decimal(millivolts_of(s.negative_full_scale), 3);
  json.key("vertical_index_mv").decimal(millivolts_of(s.vertical_index), 3);
  json.key("horizontal_index").number(s.horizontal_index);
  // Written inside the settings object, before it closes.
  write_channel_meanings(json, s);
  json.end_object();
}

// Writes no braces because the caller has begun the object; elapsed is not written, since the
// reader takes it from the line's moment.
void write_alarm_change_members(json::JsonText& json, const events::AlarmChange& change) {
  json.key("channel").number(change.channel);
  json.key("kind").string(events::alarm_kind_name(change.kind));
  json.key("threshold_mv").decimal(change.threshold_millivolts, 3);
  json.key("active").boolean(change.active);
  json.key("millivolts").decimal(change.millivolts, 3);
  json.key("scan").number(change.scan);
}

}  // namespace event_lines
