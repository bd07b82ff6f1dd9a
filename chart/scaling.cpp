/*
 * Maps a voltage linearly onto the chart's pixel rows, with the positive full scale at the top.
 */
#include "chart/scaling.h"

#include "chart/grid.h"
#include "chart/single_precision.h"

namespace chart {

std::int16_t plot_row_for(float voltage, float positive_full_scale, float negative_full_scale) {
  if (voltage > negative_full_scale && voltage < positive_full_scale) {
    // With full scales of 5 and -5, a reading of 0 V gives last_chart_row/2, the middle row.
    const double rows_per_volt = last_chart_row / (static_cast<double>(negative_full_scale) - positive_full_scale);
    const double row = (static_cast<double>(voltage) - positive_full_scale) * rows_per_volt;
    return static_cast<std::int16_t>(nearest_limited(row, 0, last_chart_row));
  }
  // A NaN fails both comparisons and lands on the bottom row.
  return voltage >= positive_full_scale ? 0 : last_chart_row;
}

}  // namespace chart
