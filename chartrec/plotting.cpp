#include "chartrec/plotting.h"

#include <cmath>

#include "chartrec/chart_screen.h"
#include "chartrec/single_precision.h"

namespace chartrec {

std::int16_t plot_row_for(float voltage, float positive_full_scale, float negative_full_scale) {
  if (voltage > negative_full_scale && voltage < positive_full_scale) {
    const double rows_per_volt = last_chart_row / (static_cast<double>(negative_full_scale) - positive_full_scale);
    const double row = (static_cast<double>(voltage) - positive_full_scale) * rows_per_volt;
    return static_cast<std::int16_t>(nearest_limited(row, 0, last_chart_row));
  }
  return voltage >= positive_full_scale ? 0 : last_chart_row;
}

void plot_point(Recorder& r) {
  console::Console& c = r.console;
  const int channel = r.plot_channel;
  const int trace_colour = channel + 10;
  const float millivolts = to_single(static_cast<double>(r.voltage) * 1000.0);
  if (r.data_file_open == 1) {
    c.select_file_output(data_file_number);
    c.print_formatted("#####.### ", millivolts);
  }
  r.plot_row = plot_row_for(r.voltage, r.settings.positive_full_scale, r.settings.negative_full_scale);
  std::int16_t& previous_row = r.previous_plot_row[channel];
  if (r.first_point == flag_true) previous_row = r.plot_row;
  c.draw_line(r.sweep_column - 1, previous_row, r.sweep_column, r.plot_row, trace_colour);
  previous_row = r.plot_row;
  c.locate(27, 14 * channel + 5);
  c.set_color(trace_colour);
  c.print_formatted("######.###", millivolts);
}

}  // namespace chartrec
