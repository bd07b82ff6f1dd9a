/*
 * Plots one channel's reading at the sweep column, keeping each channel's last row so the trace
 * joins point to point.
 */
#include "chartrec/plotting.h"

#include <utility>

#include "chart/layout.h"
#include "chart/scaling.h"
#include "chart/single_precision.h"

namespace chartrec {

float plot_point(Recorder& r, int channel, float voltage) {
  console::Console& c = r.console;
  // The volts are scaled to millivolts in double and then rounded to single, so 0.0125 V becomes
  // 12.5.
  const float millivolts = chart::to_single(static_cast<double>(voltage) * 1000.0);
  r.data_file.write_reading(millivolts);
  const std::int16_t row =
      chart::plot_row_for(voltage, r.settings.scales.positive_full_scale, r.settings.scales.negative_full_scale);
  std::int16_t& previous_row = r.previous_plot_row[channel];
  // The exchange clears the flag, so the line down the chart is drawn once, at the scan where the
  // change happened.
  if (std::exchange(r.trace_broken[static_cast<std::size_t>(channel)], false)) {
    // A line down the chart where the channel began to measure something
    // else, as a mark's, in the trace's colour.
    c.draw_line(r.sweep_column, 0, r.sweep_column, chart::last_chart_row, chart::trace_colour(channel));
    // With the previous row set to the new one, the trace does not join the points from before the
    // change.
    previous_row = row;
  }
  // The sweep's first point has no earlier point, so it is drawn as a one-row step from the column
  // before.
  if (r.first_point) previous_row = row;
  c.draw_line(r.sweep_column - 1, previous_row, r.sweep_column, row, chart::trace_colour(channel));
  previous_row = row;
  c.locate(chart::readout_row, chart::readout_column(channel));
  c.set_color(chart::trace_colour(channel));
  c.print_reading("######.###", chart::shown_number(r.chart_units.channels[channel], millivolts));
  return millivolts;
}

}  // namespace chartrec
