/*
 * Refuses a channel the instrument lacks before starting it: with channels counted from 0, channel
 * 2 fails on two channels.
 */
#include "board/instrument.h"

namespace board {

std::optional<std::string> start_instrument(Instrument& instrument, int highest_channel) {
  if (highest_channel >= instrument.channel_count()) {
    return instrument.description() + " has no channel " + std::to_string(highest_channel);
  }
  return instrument.start();
}

}  // namespace board
