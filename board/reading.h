#pragma once

#include <cstdint>

#include "board/board.h"

// The board's reading role: every reading a program takes, and the choice
// of channel before it, pass through here. Above it a reading is a code and
// a voltage; the register protocol beneath stays the board's own.
namespace board {

// The mean of a block of conversions of one channel, as the code the board
// gives and the voltage that code stands for in the input mode.
struct Reading {
  float mean_code = 0.0f;
  float volts = 0.0f;
};

// Points the board at a channel: the program's control word, with it,
// written out.
void select_channel(Board& board, std::int16_t channel);
// The mean of points conversions (1 to 32767) of the selected channel.
Reading read_selected_channel(Board& board, std::int16_t points);

}  // namespace board
