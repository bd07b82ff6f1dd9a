#include "chartrec/plotting.h"

#include "chart/scaling.h"
#include "chart/single_precision.h"

namespace chartrec {

void plot_point(Recorder& r) {
  console::Console& c = r.console;
  const int channel = r.plot_channel;
  const int trace_colour = channel + 10;
  const float millivolts = chart::to_single(static_cast<double>(r.voltage) * 1000.0);
  r.data_file.write_reading(millivolts);
  r.plot_row =
      chart::plot_row_for(r.voltage, r.settings.scales.positive_full_scale, r.settings.scales.negative_full_scale);
  std::int16_t& previous_row = r.previous_plot_row[channel];
  if (r.first_point == flag_true) previous_row = r.plot_row;
  c.draw_line(r.sweep_column - 1, previous_row, r.sweep_column, r.plot_row, trace_colour);
  previous_row = r.plot_row;
  c.locate(27, 14 * channel + 5);
  c.set_color(trace_colour);
  c.print_formatted("######.###", millivolts);
}

}  // namespace chartrec
