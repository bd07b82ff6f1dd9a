#include "chartrec/chart_screen.h"

#include <cmath>
#include <limits>

#include "chartrec/single_precision.h"
#include "console/colours.h"

namespace chartrec {

namespace {

using namespace console::colour;
// The set-up turns palette entry 3 into the orange of the hot-key letters.
constexpr int orange = cyan;

constexpr int time_axis_row = 400;
constexpr std::int32_t orange_colour_value = 9023;  // red 63, green 35, blue 0

// numerator / denominator, with an empty denominator giving an infinite
// quotient rather than a division by zero.
double quotient(double numerator, double denominator) {
  if (denominator == 0.0) return std::copysign(std::numeric_limits<double>::infinity(), numerator);
  return numerator / denominator;
}

[[noreturn]] void report_missing_graphics(console::Console& c) {
  c.clear_screen();
  c.print_text(" VGA Video required", console::Ending::line_end);
  c.end_program();
}

void apply_scale_corrections(Settings& s) {
  if (s.vertical_index <= 0.0f) s.vertical_index = 1.0f;
  if (s.negative_full_scale >= s.positive_full_scale) {
    s.positive_full_scale = to_single(static_cast<double>(s.negative_full_scale) + 1.0);
  }
}

void draw_axes_and_ticks(Recorder& r) {
  console::Console& c = r.console;
  c.draw_line(0, 0, 0, time_axis_row, green);
  for (std::int32_t y = 0; y <= last_chart_row; y += r.vertical_grid_step) c.draw_line(0, y - 1, 0, y + 1, white);
  c.draw_line(1, time_axis_row, last_chart_column + 1, time_axis_row, green);
}

void draw_grid(Recorder& r) {
  for (int x = 0; x <= last_chart_column; x += r.horizontal_grid_step) {
    draw_grid_dots(r, x);
    r.console.draw_line(x - 1, time_axis_row, x + 1, time_axis_row, white);
  }
}

void print_label(console::Console& c, int colour, const char* text) {
  c.set_color(colour);
  c.print_text(text);
}

void print_value(console::Console& c, const char* template_text, float value) {
  c.set_color(light_grey);
  c.print_formatted(template_text, value);
}

float millivolts(float volts) { return to_single(static_cast<double>(volts) * 1000.0); }

void draw_legend(Recorder& r) {
  console::Console& c = r.console;
  const Settings& s = r.settings;
  c.locate(27, 1);
  print_label(c, light_green, "0=");
  c.locate(27, 17);
  print_label(c, light_cyan, "1=");
  c.locate(27, 40);
  print_label(c, light_grey, "AVERAGING = ");
  c.print_integer(s.averaging_count, console::Ending::none);
  c.locate(28, 1);
  print_value(c, "######.### sec/screen", r.seconds_per_screen);
  c.locate(28, 28);
  print_label(c, orange, "P");
  print_value(c, "lus  FS ######.### mv  ", millivolts(s.positive_full_scale));
  c.locate(28, 55);
  print_label(c, orange, "H");
  print_value(c, "oriz #####.### sec/div", r.effective_horizontal_index);
  c.locate(29, 1);
  print_label(c, light_grey, "SCAN #");
  c.locate(29, 20);
  print_label(c, orange, "E");
  print_label(c, light_grey, "xit");
  c.locate(29, 28);
  print_label(c, orange, "M");
  print_value(c, "inus FS ######.### mv", millivolts(s.negative_full_scale));
  c.locate(29, 55);
  print_label(c, orange, "V");
  print_value(c, "ert ######.### mv/div", millivolts(s.vertical_index));
}

}  // namespace

std::int32_t vertical_grid_step(float positive_full_scale, float negative_full_scale, float vertical_index) {
  const double range = std::fabs(static_cast<double>(positive_full_scale) - negative_full_scale);
  const double divisions = quotient(range, vertical_index);
  return nearest_limited(quotient(last_chart_row, divisions), 1, last_chart_row);
}

HorizontalGrid horizontal_grid(float seconds_per_screen, float horizontal_index) {
  float index = horizontal_index;
  if (horizontal_index == 0.0f) {
    const float largest = std::numeric_limits<float>::max();
    index = 0.1f;
    do {
      index = to_single(static_cast<double>(index) * 10.0);
    } while (quotient(seconds_per_screen, index) > 40.0 && index < largest);
  }
  const double divisions = quotient(seconds_per_screen, index);
  const int step = nearest_limited(quotient(last_chart_column, divisions), 1, last_chart_column);
  return {index, static_cast<std::int16_t>(step)};
}

bool is_grid_column(int x, int horizontal_grid_step) {
  const double columns = static_cast<double>(x) / horizontal_grid_step;
  return columns == std::trunc(columns);
}

void draw_grid_dots(Recorder& r, int x) {
  for (std::int32_t y = 0; y <= last_chart_row; y += r.vertical_grid_step) r.console.set_pixel(x, y, white);
}

void set_up_chart(Recorder& r) {
  console::Console& c = r.console;
  Settings& s = r.settings;
  c.clear_screen();
  r.sweep_column = 1;
  r.seconds_per_screen = to_single(static_cast<double>(last_chart_column) * s.plot_interval);
  r.plot_row = 0;
  r.previous_plot_row[0] = 0;
  r.previous_plot_row[1] = 0;
  if (!c.set_screen_mode(console::ScreenMode::chart)) report_missing_graphics(c);
  c.set_palette(orange, orange_colour_value);
  apply_scale_corrections(s);
  r.vertical_grid_step = vertical_grid_step(s.positive_full_scale, s.negative_full_scale, s.vertical_index);
  const HorizontalGrid grid = horizontal_grid(r.seconds_per_screen, s.horizontal_index);
  r.horizontal_grid_step = grid.step;
  r.effective_horizontal_index = grid.effective_index;
  draw_axes_and_ticks(r);
  draw_grid(r);
  draw_legend(r);
  c.set_color(light_grey);
}

void leave_chart(Recorder& r) { r.console.set_screen_mode(console::ScreenMode::text); }

}  // namespace chartrec
