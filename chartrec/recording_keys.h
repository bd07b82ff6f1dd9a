#pragma once

#include "chartrec/recorder.h"

namespace chartrec {

// How the scan loop goes on after a recording key.
enum class KeyOutcome {
  resume_scans,   // back to the due test
  restart_chart,  // an accepted change: new chart, new sweep
  leave,          // the recording is over; the menu follows
};

// The pressed key (upper-cased; there is one) during a recording: E ends the recording,
// P, M, H and V change a full scale or a grid index, the digits 1 to 9
// place a mark when the listeners keep marks; other keys do nothing.
KeyOutcome handle_recording_key(Recorder& r);

// The marks asked for from outside since the last turn, placed as the
// digit keys place theirs, with their notes, when the listeners keep marks.
void place_requested_marks(Recorder& r);

}  // namespace chartrec
