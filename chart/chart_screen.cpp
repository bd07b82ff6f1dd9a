#include "chart/chart_screen.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "chart/single_precision.h"

namespace chart {

namespace {

using namespace console::colour;

constexpr std::int32_t orange_colour_value = 9023;  // red 63, green 35, blue 0

[[noreturn]] void report_missing_graphics(console::Console& c) {
  c.clear_screen();
  c.print_text(" VGA Video required", console::Ending::line_end);
  c.end_program(console::ProgramOutcome::failure);
}

void print_label(console::Console& c, int colour, const char* text) {
  c.set_color(colour);
  c.print_text(text);
}

// The channels' unit tags stand this far apart: the channel's number, a
// blank, a unit of up to eight.
constexpr int tag_columns = 11;

void blank(console::Console& c, int row, int column, int count) {
  c.locate(row, column);
  c.set_color(light_grey);
  c.print_text(std::string(static_cast<std::size_t>(count), ' '));
}

constexpr std::string_view horizontal_text = "oriz #####.### sec/div";

void print_value(console::Console& c, std::string_view template_text, float value) {
  c.set_color(light_grey);
  c.print_formatted(template_text, value);
}

float millivolts(float volts) { return to_single(static_cast<double>(volts) * 1000.0); }

// A value's field is "######.###" before a unit of up to six characters;
// a longer one takes the room of the leading digits, so that the item ends
// where it does for any unit.
constexpr std::size_t unit_room = 6;

std::string value_template(const std::string& unit) {
  const std::size_t digits = 6 - (unit.size() > unit_room ? std::min(unit.size() - unit_room, std::size_t{5}) : 0);
  return std::string(digits, '#') + ".###";
}

// The legend's scale items with the axis' unit: for millivolts the very
// templates the chart always printed.
struct ScaleTexts {
  std::string plus;
  std::string minus;
  std::string vertical;
};

ScaleTexts scale_texts(const std::string& unit) {
  const std::string value = value_template(unit);
  std::string plus = "lus  FS " + value + " " + unit;
  plus.resize(std::max<std::size_t>(plus.size(), 23), ' ');
  return {plus, "inus FS " + value + " " + unit, "ert " + value + " " + unit + "/div"};
}

}  // namespace

void enter_chart_mode(console::Console& c) {
  c.clear_screen();
  if (!c.set_screen_mode(console::ScreenMode::chart)) report_missing_graphics(c);
  c.set_palette(orange, orange_colour_value);
}

void draw_grid_dots(console::Console& c, const Grid& grid, int x) {
  for (std::int32_t y = 0; y <= last_chart_row; y += grid.vertical_grid_step) c.set_pixel(x, y, grid_colour);
}

void draw_axes_and_grid(console::Console& c, const Grid& grid) {
  c.draw_line(0, 0, 0, time_axis_row, axis_colour);
  for (std::int32_t y = 0; y <= last_chart_row; y += grid.vertical_grid_step) c.draw_line(0, y - 1, 0, y + 1, grid_colour);
  c.draw_line(1, time_axis_row, last_chart_column + 1, time_axis_row, axis_colour);
  for (int x = 0; x <= last_chart_column; x += grid.horizontal_grid_step) {
    draw_grid_dots(c, grid, x);
    c.draw_line(x - 1, time_axis_row, x + 1, time_axis_row, grid_colour);
  }
}

void draw_scale_legend(console::Console& c, const Scales& s, const Grid& grid, const ChartUnits& units) {
  c.locate(readout_row, 1);
  print_label(c, trace_colour(0), "0=");
  c.locate(readout_row, 17);
  print_label(c, trace_colour(1), "1=");
  c.locate(full_scale_row, 1);
  print_value(c, "######.### sec/screen", grid.seconds_per_screen);
  c.locate(scan_row, 20);
  print_label(c, orange, "E");
  print_label(c, light_grey, "xit");
  // Each scale key's letter in orange, the rest of its name and its value
  // after it.
  const ScaleTexts texts = scale_texts(unit_text(units.axis));
  const struct {
    int row;
    int column;
    const char* key;
    std::string_view template_text;
    float value;
  } scale_items[] = {
      {full_scale_row, 28, "P", texts.plus, shown_number(units.axis, millivolts(s.positive_full_scale))},
      {full_scale_row, 55, "H", horizontal_text, grid.effective_horizontal_index},
      {scan_row, 28, "M", texts.minus, shown_number(units.axis, millivolts(s.negative_full_scale))},
      {scan_row, 55, "V", texts.vertical, shown_span(units.axis, millivolts(s.vertical_index))},
  };
  for (const auto& item : scale_items) {
    c.locate(item.row, item.column);
    print_label(c, orange, item.key);
    print_value(c, item.template_text, item.value);
  }
}

void draw_channel_units(console::Console& c, const ChartUnits& units, int row, int column) {
  for (int channel = 0; channel < 2; ++channel) {
    c.locate(row, column + tag_columns * channel);
    c.set_color(trace_colour(channel));
    c.print_text(std::to_string(channel) + " " + unit_text(units.channels[channel]));
  }
  c.set_color(light_grey);
}

void redraw_unit_items(console::Console& c, const Scales& s, const Grid& grid, const ChartUnits& units, int tags_row,
                       int tags_column) {
  // The full scales' items end before the horizontal index's key at 55, the
  // vertical index's at the row's end.
  blank(c, full_scale_row, 28, 27);
  blank(c, scan_row, 28, 27);
  blank(c, scan_row, 55, 26);
  blank(c, tags_row, tags_column, 2 * tag_columns);
  draw_scale_legend(c, s, grid, units);
  if (units.per_channel) draw_channel_units(c, units, tags_row, tags_column);
}

}  // namespace chart
