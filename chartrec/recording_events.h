#pragma once

#include <array>
#include <optional>
#include <string>

#include "chartrec/recorder.h"
#include "events/program_events.h"

namespace chartrec {

// A scan's readings in millivolts, by channel; none for a channel not
// recorded.
using ChannelReadings = std::array<std::optional<float>, 2>;

// What the recorder tells its listeners, built from its own state.
events::RecordingSettings recording_settings(const Recorder& r);
// What the channels measure as a recording begins, before its chart is
// drawn in it.
void take_measured_meanings(Recorder& r);
void tell_recording_started(Recorder& r);
// Once the scan's record is whole in the data file.
void tell_scan_recorded(Recorder& r, float elapsed, const ChannelReadings& millivolts, bool missed);
// The channel measures something else from the scan in progress on: kept
// as its meaning, its trace broken there, the readouts and the legend in
// it from then on, told with its scaling.
void tell_meaning_changed(Recorder& r, int channel, const quantities::ChannelMeaning& meaning);
// The end of the recording in progress, if one is; then the program's end
// when the cause ends the program.
void tell_recording_ended(Recorder& r, events::EndCause cause, const std::string& fault_message = {});
void tell_program_ended(Recorder& r, events::EndCause cause, const std::string& fault_message = {});

}  // namespace chartrec
