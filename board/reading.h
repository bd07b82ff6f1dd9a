#pragma once

#include <cstdint>

#include "board/board.h"

// The board's reading role, the programs' input seam: every reading a
// program takes, and the choice of channel before it, pass through an
// Input. Above it a reading is a voltage; how it is taken stays the input's
// own (the register protocol beneath for the Model 627, a sampling thread
// for an instrument, see board/instrument.h).
namespace board {

// One reading of one channel: the voltage, and what it was made of.
struct Reading {
  // The Model 627's mean conversion code; 0 for an instrument.
  float mean_code = 0.0f;
  float volts = 0.0f;
  // An instrument's samples averaged into it; 0 for the Model 627.
  std::int32_t samples = 0;
  // No sample came since the channel's previous reading: the latest one
  // was read again. Never for the Model 627, which converts on demand.
  bool stale = false;
};

// What the programs read from.
class Input {
 public:
  virtual ~Input() = default;
  // Points the input at a channel, 0 or 1.
  virtual void select_channel(std::int16_t channel) = 0;
  // The selected channel's reading. The Model 627 averages points (1 to
  // 32767) conversions; an instrument, which samples by itself, gives the
  // mean of the samples since the channel's previous reading.
  virtual Reading read_selected_channel(std::int16_t points) = 0;
};

// The Model 627 on its ports, with the variables the program keeps on it.
class Model627Input final : public Input {
 public:
  explicit Model627Input(Board& board) : board_(board) {}
  // Writes the program's control word with the channel in it.
  void select_channel(std::int16_t channel) override;
  Reading read_selected_channel(std::int16_t points) override;

 private:
  Board& board_;
};

}  // namespace board
