#include "host/real_clock.h"

#include <cmath>
#include <ctime>

#include "host/termination.h"
#include "host/wake_up.h"

namespace host {

RealClock::RealClock() : start_(std::chrono::steady_clock::now()) {}

console::DateTime RealClock::now() {
  timespec moment{};
  clock_gettime(CLOCK_REALTIME, &moment);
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

double RealClock::seconds_since_start() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}

namespace {

// From now to the next hundredth of a second of the time of day, the next
// moment at which a program reading the clock can see it change.
std::chrono::nanoseconds until_next_step() {
  timespec moment{};
  clock_gettime(CLOCK_REALTIME, &moment);
  const auto into_step = std::chrono::nanoseconds(moment.tv_nsec) % HostClock::step;
  return HostClock::step - into_step;
}

// Waits for the wake-up only: no display events to watch.
class WakeUpOnly final : public EventWait {
 public:
  void wait_for_event(std::chrono::nanoseconds limit) override { wait_for_input_or_wake_up(-1, limit); }
};

}  // namespace

void RealClock::idle() {
  WakeUpOnly wake_up;
  idle_until_event(wake_up);
}

void RealClock::idle_until_event(EventWait& events) { events.wait_for_event(until_next_step()); }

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

void RealClock::wait_while_busy(double step_end, double busy_end) {
  wait_until(std::isfinite(busy_end) ? busy_end : step_end);
}

}  // namespace host
