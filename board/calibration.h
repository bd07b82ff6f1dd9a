#pragma once

#include <string_view>

#include "board/board.h"
#include "board/registers.h"

namespace board {

// Runs the board through its two calibration phases and times them with the
// time-of-day clock. Stores the calibration time and, where the program's
// profile asks for it, the settle time its class asks for; the settle wait
// is left to the caller. Leaves the program's control word selected. A phase
// that never ends is Fault "Device I/O error" (see wait_while_busy).
void run_calibration_cycle(Board& board);

// The conversion clock that a calibration time tells.
ClockClass clock_class(float calibration_time);
// The meter's name of a class: "224 KHz", "895 KHz" or "3.58 MHz".
std::string_view clock_class_text(ClockClass clock);
// The chart recorder's settle time after a channel switch, in seconds.
float settle_time(ClockClass clock);

}  // namespace board
