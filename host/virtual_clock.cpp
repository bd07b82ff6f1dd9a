/*
 * Keeps a simulated date and time as microseconds since the Unix epoch. The start date is
 * converted once, elapsed time grows only through idle, port_access and wait_until, and now
 * converts their sum back to calendar fields.
 */
#include "host/virtual_clock.h"

#include <chrono>
#include <cmath>

namespace host {
namespace {

constexpr std::int64_t microseconds_per_hundredth = 10'000;
constexpr std::int64_t microseconds_per_second = 1'000'000;
constexpr std::int64_t microseconds_per_day = 86'400 * microseconds_per_second;

std::int64_t to_microseconds(const console::DateTime& t) {
  using namespace std::chrono;
  const sys_days date{year{t.year} / month{unsigned(t.month)} / day{unsigned(t.day)}};
  const std::int64_t seconds_of_day = (std::int64_t{t.hour} * 60 + t.minute) * 60 + t.second;
  // Example: 1970-01-02 at 00:00:01.50 gives 86,400,000,000 + 1,000,000 + 500,000 =
  // 86,401,500,000.
  return std::int64_t{date.time_since_epoch().count()} * microseconds_per_day +
         seconds_of_day * microseconds_per_second + std::int64_t{t.hundredth} * microseconds_per_hundredth;
}

console::DateTime from_microseconds(std::int64_t microseconds) {
  using namespace std::chrono;
  const std::int64_t days_since_epoch = microseconds / microseconds_per_day;
  const std::int64_t of_day = microseconds % microseconds_per_day;
  const year_month_day date{sys_days{days{days_since_epoch}}};
  // Microseconds under a hundredth are dropped; an hour is 360,000 hundredths, a minute 6,000.
  // Example: 3,723,450,000 µs gives 372,345 hundredths, which is 1 h, 2 min, 3 s, 45 hundredths.
  const std::int64_t hundredths = of_day / microseconds_per_hundredth;
  console::DateTime t;
  t.year = int(date.year());
  t.month = int(unsigned(date.month()));
  t.day = int(unsigned(date.day()));
  t.hour = int(hundredths / 360'000);
  t.minute = int(hundredths / 6'000 % 60);
  t.second = int(hundredths / 100 % 60);
  t.hundredth = int(hundredths % 100);
  return t;
}

}  // namespace

VirtualClock::VirtualClock(const console::DateTime& start) : start_microseconds_(to_microseconds(start)) {}

console::DateTime VirtualClock::now() { return from_microseconds(start_microseconds_ + elapsed_microseconds_); }

// Counts elapsed time only, leaving the start date out.
double VirtualClock::seconds_since_start() {
  return double(elapsed_microseconds_) / double(microseconds_per_second);
}

void VirtualClock::idle() {
  const std::int64_t moment = start_microseconds_ + elapsed_microseconds_;
  // Rounds the absolute moment up to the next hundredth, always strictly later: 12,345,000 becomes
  // 12,350,000, and 12,350,000 becomes 12,360,000.
  const std::int64_t next = (moment / microseconds_per_hundredth + 1) * microseconds_per_hundredth;
  elapsed_microseconds_ = next - start_microseconds_;
}

// Each port access moves the clock on by one microsecond.
void VirtualClock::port_access() { ++elapsed_microseconds_; }

void VirtualClock::wait_until(double seconds) {
  // The smallest whole microsecond at or after the moment asked for, so that
  // a caller comparing seconds_since_start() with it finds it reached.
  auto target = std::int64_t(std::llround(seconds * double(microseconds_per_second)));
  // Example: 2.0000004 s rounds to 2,000,000 µs, which reads as 2.0, short of the request, so the
  // target becomes 2,000,001.
  if (double(target) / double(microseconds_per_second) < seconds) ++target;
  // The clock never goes back: an earlier target leaves it unchanged.
  if (target > elapsed_microseconds_) elapsed_microseconds_ = target;
}

}  // namespace host
