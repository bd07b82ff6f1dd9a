#include "chartrec/interval_entry.h"

#include "chart/single_precision.h"

namespace chartrec {

void enter_plot_interval(Recorder& r) {
  console::Console& c = r.console;
  for (;;) {
    c.clear_screen();
    c.print_formatted("ENTER INTERVAL (MIN #.######)", minimum_interval);
    float interval = c.input_single(" ", false);
    if (interval == 0.0f) interval = static_cast<float>(minimum_interval);
    // An interval so small that no single-precision rate matches it is not
    // taken: the settings stay as they were and the question comes again.
    const double rate = 1.0 / static_cast<double>(interval);
    if (chart::fits_single(rate)) {
      r.settings.plot_interval = interval;
      r.settings.plot_rate = static_cast<float>(rate);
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
    count = c.input_integer("ENTER AVERAGING (1-5000)", true);
  } while (count < 1 || count > 5000);
}

}  // namespace chartrec
