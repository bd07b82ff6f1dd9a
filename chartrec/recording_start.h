#pragma once

#include <string>

#include "chartrec/recorder.h"

namespace chartrec {

// Prepares a recording: data file prompt and opening, calibration with its
// settle wait, recording clock and scan count reset.
void start_recording(Recorder& r);

// The settle wait that ends a calibration: one settle time from now.
void settle_after_calibration(Recorder& r);

// A whole recording, from its start to the exit key.
void run_recording(Recorder& r);
// The same into the data file named (none when empty), without the prompt.
void run_recording_into(Recorder& r, const std::string& data_file_name);

}  // namespace chartrec
