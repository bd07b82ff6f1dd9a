/*
 * Keeps simulated time as two microsecond counts: the start, counted from 1970-01-01, and the time
 * elapsed since it, which moves only when the idle and wait calls advance it. now() adds the two
 * and turns the sum into a calendar date and a time of day to the hundredth. It keeps the last
 * reading and the day of its date, so repeated reads need no new work. The idle calls step to the
 * next hundredth, or skip straight to a given time of day or to earlier due work when no events
 * are watched. wait_until moves forward to a seconds value and never back.
 */
#include "platform/clocks/virtual_clock.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace platform {
namespace {

constexpr std::int64_t microseconds_per_hundredth = 10'000;
constexpr std::int64_t microseconds_per_second = 1'000'000;
constexpr std::int64_t microseconds_per_day = std::int64_t{console::hundredths_per_day} * microseconds_per_hundredth;

std::int64_t to_microseconds(const console::DateTime& t) {
  using namespace std::chrono;
  // sys_days counts days from 1970-01-01 in the Gregorian calendar.
  const sys_days date{year{t.year} / month{unsigned(t.month)} / day{unsigned(t.day)}};
  const std::int64_t seconds_of_day = (std::int64_t{t.hour} * 60 + t.minute) * 60 + t.second;
  // Whole days, then the time of day: 09:00:00.00 adds 32,400 seconds, that is 32,400,000,000
  // microseconds.
  return std::int64_t{date.time_since_epoch().count()} * microseconds_per_day +
         seconds_of_day * microseconds_per_second + std::int64_t{t.hundredth} * microseconds_per_hundredth;
}

// Only the date fields are set; now() fills the time of day itself.
console::DateTime date_of_day(std::int64_t days_since_epoch) {
  using namespace std::chrono;
  const year_month_day date{sys_days{days{days_since_epoch}}};
  console::DateTime t;
  t.year = int(date.year());
  t.month = int(unsigned(date.month()));
  t.day = int(unsigned(date.day()));
  return t;
}

// Rounds up to a multiple of 10,000: 10,001 becomes 20,000, and 20,000 stays.
std::int64_t round_up_to_hundredth(std::int64_t moment) {
  return (moment + microseconds_per_hundredth - 1) / microseconds_per_hundredth * microseconds_per_hundredth;
}

}  // namespace

VirtualClock::VirtualClock(const console::DateTime& start) : start_microseconds_(to_microseconds(start)) {}

// Clock reads are frequent and most fall in the hundredth read last; the
// calendar date is worked out once a day.
console::DateTime VirtualClock::now() {
  const std::int64_t hundredth = (start_microseconds_ + elapsed_microseconds_) / microseconds_per_hundredth;
  // The same hundredth as the last read gives the cached reading unchanged.
  if (hundredth == read_hundredth_) return read_;
  const std::int64_t day = hundredth / console::hundredths_per_day;
  if (day != date_day_) {
    read_ = date_of_day(day);
    date_day_ = day;
  }
  const std::int64_t of_day = hundredth % console::hundredths_per_day;
  // There are 360,000 hundredths in an hour and 6,000 in a minute: of_day 3,240,050 reads
  // 09:00:00.50.
  read_.hour = int(of_day / 360'000);
  read_.minute = int(of_day / 6'000 % 60);
  read_.second = int(of_day / 100 % 60);
  read_.hundredth = int(of_day % 100);
  read_hundredth_ = hundredth;
  return read_;
}

double VirtualClock::seconds_since_start() {
  // Counts the elapsed time only, so the start date has no effect on it.
  return double(elapsed_microseconds_) / double(microseconds_per_second);
}

void VirtualClock::jump_to_next_hundredth() {
  const std::int64_t moment = start_microseconds_ + elapsed_microseconds_;
  // Always strictly later: 20,000 and 25,000 both go to 30,000.
  const std::int64_t next = (moment / microseconds_per_hundredth + 1) * microseconds_per_hundredth;
  elapsed_microseconds_ = next - start_microseconds_;
}

void VirtualClock::idle_until_event(EventWait& events) {
  jump_to_next_hundredth();
  // A real wait on events happens only when they are watched; otherwise the jump is the whole
  // idle.
  if (events.watched()) events.wait_for_event(step);
}

void VirtualClock::idle_until_event(EventWait& events, std::optional<console::DayHundredth> moment) {
  if (events.watched() || !moment) return idle_until_event(events);
  const std::int64_t now = start_microseconds_ + elapsed_microseconds_;
  std::int64_t until = now - now % microseconds_per_day + *moment * microseconds_per_hundredth;
  const std::optional<double> due = events.work_due();
  if (due && *due < double(until - start_microseconds_) / double(microseconds_per_second)) {
    until = first_hundredth_reaching(*due);
  }
  // At least one hundredth passes even when `until` is not later.
  jump_to_next_hundredth();
  elapsed_microseconds_ = std::max(elapsed_microseconds_, round_up_to_hundredth(until) - start_microseconds_);
}

std::int64_t VirtualClock::first_hundredth_reaching(double seconds) const {
  // The search starts one microsecond below the target, rounded up to a hundredth, and steps up
  // until the double comparison agrees, so floating-point error cannot stop short of `seconds`.
  const auto below = std::int64_t(std::floor(seconds * double(microseconds_per_second))) - 1;
  std::int64_t moment = round_up_to_hundredth(start_microseconds_ + below);
  while (double(moment - start_microseconds_) / double(microseconds_per_second) < seconds) {
    moment += microseconds_per_hundredth;
  }
  return moment;
}

void VirtualClock::wait_until(double seconds) {
  // The smallest whole microsecond at or after the moment asked for, so that
  // a caller comparing seconds_since_start() with it finds it reached.
  auto target = std::int64_t(std::llround(seconds * double(microseconds_per_second)));
  // llround may round down, as with a product ending in .4; one more microsecond makes it reached.
  if (double(target) / double(microseconds_per_second) < seconds) ++target;
  // A target that has already passed leaves the clock where it is.
  if (target > elapsed_microseconds_) elapsed_microseconds_ = target;
}

}  // namespace platform
