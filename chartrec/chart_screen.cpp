#include "chartrec/chart_screen.h"

#include "chart/chart_screen.h"
#include "chart/layout.h"
#include "chart/single_precision.h"
#include "chartrec/recording_events.h"

namespace chartrec {

namespace {

using namespace console::colour;

// Where the channels' units stand when they differ, after the averaging
// count at its widest.
constexpr int channel_units_column = 58;

// The recorder's own legend items: the averaging count and the scan label.
void draw_recorder_legend(Recorder& r) {
  console::Console& c = r.console;
  c.locate(chart::readout_row, 40);
  c.set_color(light_grey);
  c.print_text("AVERAGING = ");
  c.print_integer(r.settings.averaging_count, console::Ending::none);
  c.locate(chart::scan_row, 1);
  c.print_text("SCAN #");
}

// The units of what the channels measure now, scaled as set.
chart::ChartUnits chart_units_measured(const Recorder& r) {
  return chart::chart_units(recording_settings(r).meanings, r.settings.channel_on);
}

}  // namespace

void set_up_chart(Recorder& r) {
  console::Console& c = r.console;
  Settings& s = r.settings;
  r.sweep_column = 1;
  r.previous_plot_row[0] = 0;
  r.previous_plot_row[1] = 0;
  chart::enter_chart_mode(c);
  chart::apply_scale_corrections(s.scales);
  r.grid = chart::grid_for(s.scales, chart::to_single(static_cast<double>(last_chart_column) * s.plot_interval));
  chart::draw_axes_and_grid(c, r.grid);
  r.chart_units = chart_units_measured(r);
  chart::draw_scale_legend(c, s.scales, r.grid, r.chart_units);
  draw_recorder_legend(r);
  if (r.chart_units.per_channel) chart::draw_channel_units(c, r.chart_units, chart::readout_row, channel_units_column);
  c.set_color(light_grey);
}

void show_measured_units(Recorder& r) {
  r.chart_units = chart_units_measured(r);
  chart::redraw_unit_items(r.console, r.settings.scales, r.grid, r.chart_units, chart::readout_row,
                           channel_units_column);
}

void leave_chart(Recorder& r) { r.console.set_screen_mode(console::ScreenMode::text); }

}  // namespace chartrec
