#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <string>

#include "board/reading.h"
#include "platform/sigrok/device_choice.h"
#include "quantities/channel_meaning.h"

namespace platform {

// The samples an instrument's thread hands to the program. Each channel
// keeps the sum and count of its samples since its last reading and its
// latest sample, so that memory stays the same however long nobody reads.
// One mutex guards it, held on either side only for a few additions: the
// program never waits for the device, and the device never for the program.
class SampleHandoff {
 public:
  using Clock = std::chrono::steady_clock;

  // wake is called on the sampling thread when a sample comes that the
  // program waits for (see sample_waiting).
  explicit SampleHandoff(std::function<void()> wake, Clock::time_point start = Clock::now());

  // The sampling thread's side. Samples are in volts, or thousands of their
  // meaning's unit (board::Reading); an overload is infinite.
  void give(int channel, std::span<const float> volts, Clock::time_point arrived = Clock::now());
  // What the channel's samples given from now on measure. Samples of
  // another meaning that were not read yet are dropped, so that no reading
  // is the mean of two quantities.
  void measure(int channel, const quantities::ChannelMeaning& meaning);
  // No reading can come any more: the first reason is kept and told at once.
  void fail(const std::string& reason);
  // The acquisition ended: told once the samples that came are read.
  void end(const std::string& reason);

  // The program's side. The mean of the channel's samples since its last
  // reading, or its latest sample again, stale, when none came; infinite
  // when any of them was an overload. With the samples' meaning.
  board::Reading take(int channel);
  quantities::ChannelMeaning meaning(int channel) const;
  // Whether a sample of the channel came since its last reading; when none
  // has, the next one to come calls wake.
  bool sample_waiting(int channel);
  // Whether each of the first channels has had a sample since the start;
  // until they all have, each channel's first sample calls wake.
  bool first_samples_came(int channels) const;
  // Forgets the samples so far and counts the quiet time from now.
  void restart(Clock::time_point now = Clock::now());
  // Why no more readings can come, or nothing: a failure, an end with
  // nothing left to read, or no sample for longer than quiet.
  std::optional<std::string> failure(std::chrono::duration<double> quiet, Clock::time_point now = Clock::now()) const;

 private:
  struct Channel {
    double sum = 0.0;
    std::int64_t count = 0;
    float latest = 0.0f;
    bool sampled = false;  // a sample has come since the start
    quantities::ChannelMeaning meaning;
  };

  std::function<void()> wake_;
  mutable std::mutex mutex_;
  std::array<Channel, most_channels> channels_{};
  Clock::time_point last_arrival_;
  bool wake_armed_ = false;
  std::optional<std::string> failure_;
  std::optional<std::string> end_;
};

}  // namespace platform
