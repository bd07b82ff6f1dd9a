#pragma once

#include <cstdint>

#include "board/board.h"
#include "quantities/channel_meaning.h"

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
  // The reading over 1000: times 1000 it is the number the data file
  // records, in the meaning's unit. Volts for a voltage (millivolts
  // recorded); for an instrument that measures another quantity, thousands
  // of its unit (amperes for milliamperes, kilohms for ohms). Infinite for
  // an overload.
  float volts = 0.0f;
  // An instrument's samples averaged into it; 0 for the Model 627.
  std::int32_t samples = 0;
  // No sample came since the channel's previous reading: the latest one
  // was read again. Never for the Model 627, which converts on demand.
  bool stale = false;
  // What the reading measures: millivolts for the Model 627; an
  // instrument's quantity, unit, flags and digits as its samples came.
  quantities::ChannelMeaning meaning = {};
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
  // What the channel's readings measure now: an instrument's as its latest
  // samples said; millivolts for an input that says nothing else.
  virtual quantities::ChannelMeaning channel_meaning(std::int16_t /*channel*/) { return {}; }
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
