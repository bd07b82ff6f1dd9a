#pragma once

#include <variant>

#include "events/program_events.h"

namespace outlets::web {

// A chart redrawn with new settings during a recording.
struct ChartRestart {
  events::RecordingSettings settings;
};

// The program held by its pause key, or let go.
struct Pause {
  bool paused = false;
};

// One call of the program's events, kept as a value to cross threads.
using ProgramEvent = std::variant<events::ProgramState, Pause, events::RecordingStart, ChartRestart, events::Scan,
                                  events::Mark, events::AlarmChange, events::RecordingEnd, events::MeterReading>;

}  // namespace outlets::web
