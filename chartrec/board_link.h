#pragma once

#include "chartrec/recorder.h"

namespace chartrec {

// The board interface as the chart recorder uses it, over the recorder's
// board variables.

// Key "4": the address entry with its presence test. True once a board
// answers; the key that confirmed the address is then the pressed key.
// False when the user gave up at the not-found dialogue.
bool board_address_entry(Recorder& r);
// The presence test with its not-found dialogue; false when the user gave up.
bool board_present(Recorder& r);
// The board's calibration cycle; sets the calibration time, the settle time
// of the conversion clock found, and the control word for the selected
// channel. The settle wait is the caller's.
void board_calibration(Recorder& r);
// The control word for the selected channel.
void board_write_program_control_word(Recorder& r);
// The mean reading of `points` conversions, each waited for.
float board_mean_reading(Recorder& r, int points);
// Volts for a mean reading in the recorder's input range.
float board_voltage(Recorder& r, float mean_reading);

}  // namespace chartrec
