#pragma once

#include "chartrec/recorder.h"

namespace chartrec {

// How a chart ends: rebuilt after an accepted change, or left for the menu.
enum class RecordingOutcome { restart_chart, leave };

// Draws the chart, takes the recording's time origin once (and tells then
// that the recording has started), and runs sweeps until a recording key
// ends this chart.
RecordingOutcome start_chart(Recorder& r);

// A new sweep at the current sweep column: its column erased, the first
// point still to come.
void begin_sweep(Recorder& r);

// The scan loop: waits for each scan on the fixed grid of plot intervals,
// polling the keyboard, and takes it.
RecordingOutcome run_scans(Recorder& r);

}  // namespace chartrec
