#pragma once

#include "events/program_events.h"
#include "outlets/json/json_text.h"

namespace outlets {

// What the events file and the live view both tell, named and written alike.

// A recording's settings as one JSON object: the recorded channels as a
// list, full scales and the vertical grid index in millivolts as the data
// file writes them.
void write_recording_settings(JsonText& json, const events::RecordingSettings& settings);

// An alarm's change of state, as members of the object being written.
void write_alarm_change_members(JsonText& json, const events::AlarmChange& change);

}  // namespace outlets
