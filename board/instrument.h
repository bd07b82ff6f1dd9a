#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "board/reading.h"

namespace board {

// An instrument that samples on its own clock and is read in place of the
// Model 627: a meter, a data-acquisition box, an oscilloscope. It has no
// port address, presence test or calibration: starting its acquisition
// takes their place. Its samples come on a thread of its own and are handed
// over without ever making the program wait; a channel's reading is the mean
// of the samples since its previous reading, or the latest sample again
// (stale) when none came.
class Instrument : public Input {
 public:
  // How long an instrument may stay silent, in its own or its reader's
  // intervals, before it counts as stopped.
  static constexpr double quiet_intervals = 10.0;

  // Driver, model and connection, as the menu shows it where the Model 627's
  // port address stands.
  virtual std::string description() const = 0;
  // The analog channels the programs may read: 1 or 2.
  virtual int channel_count() const = 0;
  // Starts the acquisition unless it runs: nothing once it runs, or the
  // reason it cannot, in one line that names the device.
  virtual std::optional<std::string> start() = 0;
  // Forgets the samples so far: each channel's next reading starts now.
  virtual void restart_readings() = 0;
  // Whether a sample of the channel came since its last reading. When none
  // has, the next sample that comes ends the program's idle wait.
  virtual bool sample_waiting(std::int16_t channel) = 0;
  // Seconds without a sample after which the instrument counts as stopped:
  // quiet_intervals of the longer of the reader's interval and its own.
  virtual double quiet_seconds(double reader_interval) const = 0;
  // Why no more readings can come, in one line that names the device: it
  // stopped delivering for longer than quiet_seconds, ended its acquisition
  // or was unplugged. Nothing while it delivers.
  virtual std::optional<std::string> failure(double reader_interval) = 0;
};

// Starts the instrument for a program that reads channels up to
// highest_channel: nothing once its acquisition runs, or why it cannot, in
// one line that names the device (a channel it lacks, or its start's
// reason).
std::optional<std::string> start_instrument(Instrument& instrument, int highest_channel);

}  // namespace board
