#pragma once

#include <cstdint>

#include "board/board.h"

namespace board {

// A busy bit that stays up this long (host time) is a board that has stopped
// working: the wait ends with Fault "Device I/O error" instead of hanging.
inline constexpr double busy_time_limit = 30.0;

// Seconds from start to now, two readings of the time-of-day clock: a
// reading after midnight lies a day later than its value says.
double seconds_since(float start, float now);

// Writes the low 8 bits of value to base+0.
void write_control_word(Board& board, std::int16_t value);
// Writes the program's whole control word, 16 x channel + input mode +
// digital output code, from its board variables.
void write_program_control_word(Board& board);
// Writes state (1 sets the latch, 0 releases it) to base+1.
void write_latch(Board& board, std::int16_t state);
// The status byte at base+3, 0 to 255; above 127 means busy.
std::int16_t read_status(Board& board);
// Reads the status byte until it is 127 or less. Polls without pause for a
// few hundred reads, then takes an idle step of the board's timing between
// reads; Fault "Device I/O error" after busy_time_limit seconds.
void wait_while_busy(Board& board);
// One latched read of the data ports. A program whose profile says so first
// waits for the busy bit to clear; the other reads whatever the ports hold.
Conversion read_conversion(Board& board);
// The mean reading of points conversions (the caller guarantees 1 to 32767).
float average_conversions(Board& board, std::int16_t points);
// Volts for a mean reading: input mode 0 is the unipolar range, any other the
// bipolar range.
float reading_to_voltage(float mean_reading, std::int16_t input_mode);

}  // namespace board
