/*
 * Turns a typed plot interval into the interval and rate kept in the settings, and asks for the
 * averaging count until it is in range.
 */
#include "chartrec/interval_entry.h"

#include "chart/single_precision.h"

namespace chartrec {

std::optional<PlotTiming> plot_timing_for(float typed_interval) {
  // An entry of 0 becomes the minimum interval, so the rate below is never taken from a zero
  // divisor.
  const float interval = typed_interval == 0.0f ? static_cast<float>(minimum_interval) : typed_interval;
  const double rate = 1.0 / static_cast<double>(interval);
  // The rate is worked out in double and kept only when it fits single precision; otherwise the
  // question comes again.
  if (!chart::fits_single(rate)) return std::nullopt;
  return PlotTiming{interval, static_cast<float>(rate)};
}

// An interval that is not taken leaves the settings as they were, and the
// question comes again.
void enter_plot_interval(Recorder& r) {
  console::Console& c = r.console;
  for (;;) {
    c.clear_screen();
    c.print_formatted("ENTER INTERVAL (MIN #.######)", minimum_interval);
    if (const std::optional<PlotTiming> timing = plot_timing_for(c.input_single(" ", false))) {
      r.settings.plot_interval = timing->interval;
      r.settings.plot_rate = timing->rate;
      return;
    }
  }
}

void enter_averaging_count(Recorder& r) {
  console::Console& c = r.console;
  std::int16_t& count = r.settings.averaging_count;
  do {
    c.clear_screen();
    c.locate(3, 1);
    // The typed count is stored before the range test, so a refused count sits in the settings
    // until an accepted one replaces it.
    count = c.input_integer("ENTER AVERAGING (1-5000)", true);
  } while (count < 1 || count > 5000);
}

}  // namespace chartrec
