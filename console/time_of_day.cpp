/*
 * Turns clock readings into hundredths of the day, and finds by binary search over the day's
 * hundredths the first one whose single-precision reading ends a wait.
 */
#include "console/time_of_day.h"

namespace console {

DayHundredth day_hundredth(const DateTime& t) {
  return ((60 * t.hour + t.minute) * 60 + t.second) * 100 + t.hundredth;
}

float seconds_of_day(DayHundredth hundredth) { return static_cast<float>(hundredth / 100.0); }

DayHundredth first_hundredth_reached(const TimeReached& reached) {
  DayHundredth first = 0;
  DayHundredth beyond = hundredths_per_day;
  // The search relies on reached staying true once it holds, and it keeps the answer within
  // first..beyond.
  while (first < beyond) {
    const DayHundredth middle = first + (beyond - first) / 2;
    if (reached(seconds_of_day(middle))) {
      beyond = middle;
    } else {
      first = middle + 1;
    }
  }
  return first;
}

}  // namespace console
