#pragma once

#include "events/program_events.h"
#include "json/json_text.h"

namespace event_lines {

// The recorded channels' meanings as the member "meanings" of the settings
// object being written: a list of one object per recorded channel,
//   {"channel":0,"quantity":"voltage","unit":"mV","flags":["dc"],"digits":3,
//    "scale":{"unit":"bar","gain":20,"offset":0}}
// with flags, digits and scale only where the channel has them. Nothing is
// written when every recorded channel is plain millivolts, so that such a
// recording's lines are those of a program that knows no meanings; a reader
// takes a channel the list leaves out as plain millivolts.
void write_channel_meanings(json::JsonText& json, const events::RecordingSettings& settings);

// One channel's meaning as members of the object being written: quantity,
// unit, and flags, digits and scale where it has them.
void write_meaning_members(json::JsonText& json, const quantities::ChannelMeaning& meaning);

}  // namespace event_lines
