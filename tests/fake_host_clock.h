/*
 * A host clock for tests whose time is a count of seconds since start, moved only by its own
 * calls. port_access adds one microsecond, idle rounds up to the next hundredth, wait_until moves
 * forward but never back, and advance adds any amount. now() turns start of day plus that count
 * into a DateTime, carrying whole days into the day field. The idles and port_accesses counters
 * count those calls.
 */
#pragma once

#include <algorithm>
#include <cmath>

#include "host/host_clock.h"

namespace testing_support {

// A virtual host clock for tests: time moves only by port accesses (one
// microsecond), idle steps (to the next hundredth) and waits.
class FakeHostClock : public host::HostClock {
 public:
  explicit FakeHostClock(double start_seconds_of_day = 12 * 3600.0) : start_of_day_(start_seconds_of_day) {}

  console::DateTime now() override {
    double total = start_of_day_ + seconds_;
    auto days = static_cast<int>(std::floor(total / 86400.0));
    auto hundredths = static_cast<long>(std::floor((total - days * 86400.0) * 100.0 + 1e-6));
    console::DateTime time;
    time.day += days;
    time.hour = static_cast<int>(hundredths / 360000);
    time.minute = static_cast<int>(hundredths / 6000 % 60);
    time.second = static_cast<int>(hundredths / 100 % 60);
    time.hundredth = static_cast<int>(hundredths % 100);
    return time;
  }
  double seconds_since_start() override { return seconds_; }
  void idle() override {
    ++idles;
    // The 1e-6 absorbs floating error, and adding 1 always moves forward. For example, 0.123 gives
    // 12 + 1, that is 0.13, and an exact 0.12 also gives 0.13.
    seconds_ = (std::floor(seconds_ * 100.0 + 1e-6) + 1.0) / 100.0;
  }
  void port_access() override {
    ++port_accesses;
    seconds_ += 1e-6;
  }
  void wait_until(double seconds) override { seconds_ = std::max(seconds_, seconds); }

  void advance(double seconds) { seconds_ += seconds; }

  long idles = 0;
  long port_accesses = 0;

 private:
  double start_of_day_;
  double seconds_ = 0.0;
};

}  // namespace testing_support
