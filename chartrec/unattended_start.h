#pragma once

#include "chartrec/recorder.h"
#include "chartrec/start_options.h"

namespace chartrec {

// The settings and base address the options give, in place of the
// start-up values.
void apply_start_options(Recorder& r, const StartOptions& options);

// --record: the menu's start without the menu and its dialogues: the
// presence test (no board: board::BoardNotFound), the run flags, then the
// recording into the data file named, until its exit key.
void record_at_once(Recorder& r, const StartOptions& options);

}  // namespace chartrec
