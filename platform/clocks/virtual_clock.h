#pragma once

#include <cstdint>
#include <limits>
#include <optional>

#include "console/types.h"
#include "platform/clocks/host_clock.h"

namespace platform {

// Time that passes only when the program waits or touches a port, so that a
// run gives the same result every time and a day-long recording takes
// moments. It runs across midnight into the next calendar day.
class VirtualClock : public HostClock {
 public:
  // A Monday morning, the start when none is given.
  static constexpr console::DateTime default_start{1994, 3, 7, 9, 0, 0, 0};

  explicit VirtualClock(const console::DateTime& start = default_start);

  console::DateTime now() override;
  double seconds_since_start() override;
  // Jumps to the next hundredth of a second, the finest step a program
  // sees; a person watching waits a hundredth of real time besides.
  void idle_until_event(EventWait& events) override;
  // Where nobody watches, jumps to the moment, or to the display's own work
  // when that comes first: the steps in between would find nothing to do.
  // Otherwise, and without a moment, the same step as above.
  void idle_until_event(EventWait& events, std::optional<console::DayHundredth> moment) override;
  bool advances_only_as_waited() const override { return true; }
  void wait_until(double seconds_since_start) override;

 private:
  void jump_to_next_hundredth();
  // The first hundredth of the time of day, in microseconds since 1970,
  // at which seconds_since_start() is at least `seconds`.
  std::int64_t first_hundredth_reaching(double seconds) const;

  std::int64_t start_microseconds_;  // the start, counted from 1970-01-01 00:00 local time
  std::int64_t elapsed_microseconds_ = 0;
  // The last reading, its hundredth and its day, counted from 1970-01-01.
  console::DateTime read_;
  std::int64_t read_hundredth_ = std::numeric_limits<std::int64_t>::min();
  std::int64_t date_day_ = std::numeric_limits<std::int64_t>::min();
};

}  // namespace platform
