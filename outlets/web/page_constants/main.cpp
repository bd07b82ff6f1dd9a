// Writes the live page's chart constants as JavaScript, from the recorder's
// own: the page draws the chart as the recorder does, and takes its
// geometry, colours, start-up full scales and settle times from here rather
// than a copy.
#include <array>
#include <charconv>
#include <cmath>
#include <iostream>
#include <string>

#include "board/calibration.h"
#include "chart/layout.h"
#include "chart/scales.h"
#include "console/colours.h"

namespace {

// A palette entry as CSS: each 6-bit component c shown as c*255/63, rounded.
std::string css_colour(int index) {
  const console::Rgb6 c = console::start_palette.at(static_cast<std::size_t>(index));
  const auto eight_bits = [](int six) { return std::to_string(static_cast<int>(std::lround(six * 255.0 / 63.0))); };
  return "'rgb(" + eight_bits(c.red) + "," + eight_bits(c.green) + "," + eight_bits(c.blue) + ")'";
}

// The settle time the recorder waits after each channel switch, by the
// clock class its status names: two channels' scans can come no closer
// than two of them.
std::string settle_seconds_by_clock_class() {
  constexpr std::array classes{board::ClockClass::khz224, board::ClockClass::khz895, board::ClockClass::mhz358};
  std::string text = "{";
  for (const board::ClockClass clock : classes) {
    char digits[32];
    const auto written = std::to_chars(digits, digits + sizeof digits, board::settle_time(clock));
    text += " '" + std::string(board::clock_class_text(clock)) + "': " + std::string(digits, written.ptr) + ",";
  }
  return text + " }";
}

}  // namespace

int main() {
  const chart::Scales start_up;
  std::cout << "// Made at build time from the recorder's own constants.\n"
            << "'use strict';\n"
            << "const CHART = Object.freeze({\n"
            << "  columns: " << chart::last_chart_column + 1 << ",\n"
            << "  bottomRow: " << chart::last_chart_row << ",\n"
            << "  axisRow: " << chart::time_axis_row << ",\n"
            << "  plusFullScaleMv: " << start_up.positive_full_scale * 1000.0 << ",\n"
            << "  minusFullScaleMv: " << start_up.negative_full_scale * 1000.0 << ",\n"
            << "  verticalIndexMv: " << start_up.vertical_index * 1000.0 << ",\n"
            << "  background: " << css_colour(console::colour::black) << ",\n"
            << "  axis: " << css_colour(chart::axis_colour) << ",\n"
            << "  grid: " << css_colour(chart::grid_colour) << ",\n"
            << "  mark: " << css_colour(chart::mark_colour) << ",\n"
            << "  alarm: " << css_colour(console::colour::light_red) << ",\n"
            << "  settleSeconds: " << settle_seconds_by_clock_class() << ",\n"
            << "  traces: [" << css_colour(chart::trace_colour(0)) << ", " << css_colour(chart::trace_colour(1))
            << "],\n"
            << "});\n";
  return 0;
}
