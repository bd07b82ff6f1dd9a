#pragma once

#include <string>

#include "console/console.h"

namespace chartrec {

// The recording's elapsed time: seconds since its time origin on the
// time-of-day clock, with one day added for every change of date the clock
// sees, and the settle deadline that readings wait for, measured on it.
class ElapsedClock {
 public:
  // A recording starts: its origin is still to be taken, and only a date
  // other than today's adds a day.
  void restart(console::Console& c);
  bool has_origin() const { return origin_taken_; }
  // The origin is now.
  void take_origin(console::Console& c);

  // Brings the elapsed time up to date, adding one day for every change of
  // date seen since the clock date was last set.
  void update(console::Console& c);
  // Seconds since the origin, as of the last update.
  float seconds() const { return elapsed_; }
  // The elapsed time at a time of day of the clock date, in seconds since
  // midnight.
  float at(float time_of_day) const;

  // Brings the elapsed time up to date and sets the settle deadline one
  // settle time after it.
  void start_settling(console::Console& c, float settle_time);
  // Returns once the elapsed time has reached the settle deadline; updates
  // the elapsed time at least once.
  void wait_until_settled(console::Console& c);

 private:
  float origin_ = 0.0f;  // seconds since midnight when the first sweep began
  bool origin_taken_ = false;
  std::string date_;              // the date the clock saw last
  float day_offset_ = 0.0f;       // 86400 per change of date
  float elapsed_ = 0.0f;          // seconds since the origin
  float settle_deadline_ = 0.0f;  // elapsed time before which no reading may begin
};

}  // namespace chartrec
