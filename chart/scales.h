#pragma once

namespace chart {

// What the user sets for the chart: the voltages at its top and bottom rows
// and the grid's divisions. Every program starts from these values.
struct Scales {
  float positive_full_scale = 5.0f;   // volts drawn at the chart's top row
  float negative_full_scale = -5.0f;  // volts drawn at the chart's bottom row
  float vertical_index = 1.0f;        // volts per grid division
  float horizontal_index = 0.0f;      // seconds per grid division, 0 = automatic
};

// Keeps the divisions defined: a vertical index that is not above 0 becomes
// 1 volt, and a positive full scale that is not above the negative one
// becomes the negative one plus 1 volt.
void apply_scale_corrections(Scales& s);

}  // namespace chart
