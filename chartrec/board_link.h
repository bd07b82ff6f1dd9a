#pragma once

#include "chartrec/recorder.h"

namespace chartrec {

// The board's address dialogues as the chart recorder's menu uses them.

// Key "4": the address entry with its presence test. True once a board
// answers; the key that confirmed the address is then the pressed key.
// False when the user gave up at the not-found dialogue.
bool board_address_entry(Recorder& r);

// The presence test with its not-found dialogue; false when the user gave up.
bool board_present(Recorder& r);

}  // namespace chartrec
