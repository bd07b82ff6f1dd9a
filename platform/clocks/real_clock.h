#pragma once

#include <chrono>
#include <optional>

#include "console/types.h"
#include "platform/clocks/host_clock.h"

namespace platform {

// The machine's local time of day and date; waiting sleeps until the
// moment that matters or an event, never in fixed short steps.
class RealClock : public HostClock {
 public:
  RealClock();

  console::DateTime now() override;
  double seconds_since_start() override;
  void idle_until_event(EventWait& events) override;
  void idle_until_event(EventWait& events, std::optional<console::DayHundredth> moment) override;
  bool advances_only_as_waited() const override { return false; }
  void wait_until(double seconds_since_start) override;

 private:
  std::chrono::steady_clock::time_point start_;
};

}  // namespace platform
