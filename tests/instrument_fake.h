#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>

#include "board/instrument.h"

namespace testing_support {

// An instrument whose readings the test lays out: each channel's readings in
// the order the program takes them (the last one read again, stale, once
// they run out), a refusal for the first starts, and a failure once a
// number of readings have been taken. Each channel measures millivolts
// until its meanings, taken one with each reading while they last, say
// otherwise.
class FakeInstrument : public board::Instrument {
 public:
  std::string description() const override { return "fake Bench Meter at /dev/ttyFAKE"; }
  int channel_count() const override { return channels; }
  std::optional<std::string> start() override {
    ++starts;
    if (refused_starts > 0) {
      --refused_starts;
      return "fake Bench Meter cannot be opened: no such device";
    }
    return std::nullopt;
  }
  void restart_readings() override { ++restarts; }
  bool sample_waiting(std::int16_t channel) override { return !readings[channel].empty(); }
  double quiet_seconds(double reader_interval) const override { return quiet_intervals * reader_interval; }
  std::optional<std::string> failure(double /*reader_interval*/) override {
    if (fails_after && taken >= *fails_after) return "fake Bench Meter stopped sending samples";
    return std::nullopt;
  }
  void select_channel(std::int16_t channel) override { selected = channel; }
  board::Reading read_selected_channel(std::int16_t /*points*/) override {
    ++taken;
    auto& queue = readings[selected];
    if (queue.empty()) return {.volts = latest[selected], .samples = 0, .stale = true, .meaning = measured[selected]};
    latest[selected] = queue.front();
    queue.pop_front();
    if (!meanings[selected].empty()) {
      measured[selected] = meanings[selected].front();
      meanings[selected].pop_front();
    }
    return {.volts = latest[selected], .samples = 1, .stale = false, .meaning = measured[selected]};
  }
  quantities::ChannelMeaning channel_meaning(std::int16_t channel) override { return measured[channel]; }

  int channels = 2;
  std::deque<float> readings[2];
  float latest[2] = {0.0f, 0.0f};
  std::deque<quantities::ChannelMeaning> meanings[2];
  quantities::ChannelMeaning measured[2];
  int refused_starts = 0;
  std::optional<int> fails_after;
  int starts = 0;
  int restarts = 0;
  int taken = 0;
  std::int16_t selected = 0;
};

}  // namespace testing_support
