#pragma once

#include "chartrec/recorder.h"
#include "chartrec/recording_events.h"

namespace chartrec {

// One averaged reading of every recorded channel, each plotted right after it
// is read; ends the scan's data record. Returns the readings.
ChannelReadings take_scan(Recorder& r);

// The averaging count's worth of conversions from the channel the board is
// set to, averaged and converted: the voltage. An instrument gives the mean
// of the channel's samples since its previous reading instead; one that
// reads the latest sample again marks the scan stale, and one whose channel
// measures something else than before tells the change.
float read_average(Recorder& r, int channel);

}  // namespace chartrec
