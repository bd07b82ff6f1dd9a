#include "host/real_clock.h"

#include <ctime>
#include <thread>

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

void RealClock::idle() { std::this_thread::sleep_for(std::chrono::milliseconds(1)); }

void RealClock::wait_until(double seconds) {
  std::this_thread::sleep_until(start_ + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                             std::chrono::duration<double>(seconds)));
}

}  // namespace host
