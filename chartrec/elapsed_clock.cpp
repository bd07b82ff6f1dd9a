#include "chartrec/elapsed_clock.h"

#include "chart/single_precision.h"

namespace chartrec {


void update_elapsed_time(Recorder& r) {
  // The date is read first, so a midnight between the two reads is seen at
  // the next update at the latest.
  const std::string today = r.console.today_text();
  if (today != r.clock_date) {
    r.day_offset = chart::to_single(r.day_offset + console::seconds_per_day);
    r.clock_date = today;
  }
  r.elapsed_time = elapsed_time_at(r, r.console.seconds_since_midnight());
}

float elapsed_time_at(const Recorder& r, float time_of_day) {
  return chart::to_single(static_cast<double>(time_of_day) + (static_cast<double>(r.day_offset) - r.time_origin));
}

void set_settle_deadline(Recorder& r) {
  update_elapsed_time(r);
  r.settle_deadline = chart::to_single(static_cast<double>(r.elapsed_time) + r.board.variables.settle_time);
}

// A settle wait sits inside a scan or a calibration, where a break must not
// act: it would leave the scan's data record without its line end.
void wait_until_deadline(Recorder& r) {
  for (;;) {
    update_elapsed_time(r);
    if (r.elapsed_time >= r.settle_deadline) return;
    r.console.idle_within_operation_until(
        [&r](float time_of_day) { return elapsed_time_at(r, time_of_day) >= r.settle_deadline; });
  }
}

}  // namespace chartrec
