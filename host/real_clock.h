#pragma once

#include <chrono>

#include "console/types.h"
#include "host/host_clock.h"

namespace host {

// The machine's local time of day and date; waiting sleeps.
class RealClock : public HostClock {
 public:
  RealClock();

  console::DateTime now() override;
  double seconds_since_start() override;
  // Sleeps about a millisecond, so that no polling loop spins a core.
  void idle() override;
  void port_access() override {}
  void wait_until(double seconds_since_start) override;

 private:
  std::chrono::steady_clock::time_point start_;
};

}  // namespace host
