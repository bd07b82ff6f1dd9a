#include "platform/clocks/real_clock.h"

#include <algorithm>
#include <cmath>
#include <ctime>

#include "console/time_of_day.h"
#include "platform/signals/termination.h"
#include "platform/signals/wake_up.h"

namespace platform {

RealClock::RealClock() : start_(std::chrono::steady_clock::now()) {}

namespace {

using std::chrono::nanoseconds;

// A wall clock set or shifted during a wait moves the moment waited for:
// no idle step outlasts this, so that such a moment is missed by this much
// at the most.
constexpr auto longest_idle = std::chrono::seconds(1);

timespec time_of_day_now() {
  timespec moment{};
  clock_gettime(CLOCK_REALTIME, &moment);
  return moment;
}

console::DateTime local_reading(const timespec& moment) {
  tm local{};
  localtime_r(&moment.tv_sec, &local);
  console::DateTime t;
  t.year = local.tm_year + 1900;
  t.month = local.tm_mon + 1;
  t.day = local.tm_mday;
  t.hour = local.tm_hour;
  t.minute = local.tm_min;
  // A leap second shows as the last second of its minute.
  t.second = local.tm_sec > 59 ? 59 : local.tm_sec;
  t.hundredth = int(moment.tv_nsec / 10'000'000);
  return t;
}

// From the moment to the next hundredth of a second of the time of day, the
// next moment at which a program reading the clock can see it change.
nanoseconds until_next_step(const timespec& moment) {
  return HostClock::step - nanoseconds(moment.tv_nsec) % HostClock::step;
}

// From now to the start of the given hundredth of the day; without one, or
// when it is further off, the longest idle step.
nanoseconds until_moment(const timespec& now, std::optional<console::DayHundredth> moment) {
  if (!moment) return longest_idle;
  const console::DayHundredth now_hundredth = console::day_hundredth(local_reading(now));
  const console::DayHundredth steps_after_next = std::max(0, *moment - now_hundredth - 1);
  const nanoseconds left = until_next_step(now) + HostClock::step * steps_after_next;
  return std::min<nanoseconds>(left, longest_idle);
}

}  // namespace

console::DateTime RealClock::now() { return local_reading(time_of_day_now()); }

double RealClock::seconds_since_start() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}

void RealClock::idle_until_event(EventWait& events) { events.wait_for_event(until_next_step(time_of_day_now())); }

void RealClock::idle_until_event(EventWait& events, std::optional<console::DayHundredth> moment) {
  const timespec now = time_of_day_now();
  nanoseconds limit = until_moment(now, moment);
  if (const std::optional<double> due = events.work_due()) {
    const std::chrono::duration<double> left(*due - seconds_since_start());
    // Work due now waits for the next hundredth, as every polling step does.
    limit = std::min(limit, std::max(std::chrono::ceil<nanoseconds>(left), until_next_step(now)));
  }
  events.wait_for_event(limit);
}

// Once the program is asked to end, nothing waits any more: the program's
// own steps then reach the end at once.
void RealClock::wait_until(double seconds) {
  const auto moment = start_ + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                   std::chrono::duration<double>(seconds));
  for (auto left = moment - std::chrono::steady_clock::now(); left > left.zero() && !termination_requested().load();
       left = moment - std::chrono::steady_clock::now()) {
    wait_for_input_or_wake_up(-1, left);
  }
}

}  // namespace platform
