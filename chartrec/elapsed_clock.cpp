#include "chartrec/elapsed_clock.h"

#include "chart/single_precision.h"

namespace chartrec {

void ElapsedClock::restart(console::Console& c) {
  origin_taken_ = false;
  date_ = c.today_text();
  day_offset_ = 0.0f;
}

void ElapsedClock::take_origin(console::Console& c) {
  origin_ = c.seconds_since_midnight();
  origin_taken_ = true;
}

void ElapsedClock::update(console::Console& c) {
  // The date is read first, so a midnight between the two reads is seen at
  // the next update at the latest.
  const std::string today = c.today_text();
  if (today != date_) {
    day_offset_ = chart::to_single(day_offset_ + console::seconds_per_day);
    date_ = today;
  }
  elapsed_ = at(c.seconds_since_midnight());
}

float ElapsedClock::at(float time_of_day) const {
  return chart::to_single(static_cast<double>(time_of_day) + (static_cast<double>(day_offset_) - origin_));
}

void ElapsedClock::start_settling(console::Console& c, float settle_time) {
  update(c);
  settle_deadline_ = chart::to_single(static_cast<double>(elapsed_) + settle_time);
}

// A settle wait sits inside a scan or a calibration, where a break must not
// act: it would leave the scan's data record without its line end.
void ElapsedClock::wait_until_settled(console::Console& c) {
  for (;;) {
    update(c);
    if (elapsed_ >= settle_deadline_) return;
    c.idle_within_operation_until([this](float time_of_day) { return at(time_of_day) >= settle_deadline_; });
  }
}

}  // namespace chartrec
