// Writes the live page's chart constants as JavaScript, from the recorder's
// own: the page draws the chart as the recorder does, and takes its
// geometry, colours and start-up full scales from here rather than a copy.
#include <cmath>
#include <iostream>
#include <string>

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
            << "  background: " << css_colour(console::colour::black) << ",\n"
            << "  axis: " << css_colour(chart::axis_colour) << ",\n"
            << "  grid: " << css_colour(chart::grid_colour) << ",\n"
            << "  mark: " << css_colour(chart::mark_colour) << ",\n"
            << "  traces: [" << css_colour(chart::trace_colour(0)) << ", " << css_colour(chart::trace_colour(1))
            << "],\n"
            << "});\n";
  return 0;
}
