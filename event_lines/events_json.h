#pragma once

#include "events/program_events.h"
#include "json/json_text.h"

namespace event_lines {

// What the events file and the live view both tell, named and written alike.

// A recording's settings as one JSON object: the recorded channels as a
// list, full scales and the vertical grid index in millivolts as the data
// file writes them, and the channels' meanings where any is not plain
// millivolts (meanings_json.h).
void write_recording_settings(json::JsonText& json, const events::RecordingSettings& settings);

// An alarm's change of state, as members of the object being written.
void write_alarm_change_members(json::JsonText& json, const events::AlarmChange& change);

}  // namespace event_lines
