#pragma once

#include <array>
#include <optional>

#include "events/program_events.h"
#include "json/json_text.h"

namespace outlets::web {

// Whether some recorded channel is shown in another unit than the data
// file's millivolts.
bool has_channel_units(const events::RecordingSettings& settings);

// The member "units" of the object being written, so that a page shows each
// recorded channel in its own unit:
//   "units":{"0":{"unit":"bar","per_recorded":0.02,"offset":0}}
// its value shown being per_recorded times the recorded number plus offset.
// Nothing when every recorded channel is plain millivolts, so that such a
// recording's answers are as they were.
void write_channel_units(json::JsonText& json, const events::RecordingSettings& settings);

// The member "units" of a meter's reading, for the channel it reads, as
// write_channel_units writes it; nothing for plain millivolts.
void write_meter_unit(json::JsonText& json, const events::MeterReading& reading);

// The member "millivolts": each channel's recorded number, null where the
// channel is not read or reads an overload, which a page shows as OL.
void write_millivolts(json::JsonText& json, const std::array<std::optional<float>, 2>& millivolts);
// A meter's volts (the recorded number / 1000), null where an overload.
void write_volts(json::JsonText& json, float volts);

}  // namespace outlets::web
