/*
 * Works out the chart grid's pixel spacing from the scales and the seconds per screen. grid_for
 * combines the horizontal step and the index chosen for it with the vertical step. Each step comes
 * from a count of divisions, with the chart's last column or row divided by that count and passed
 * to nearest_limited with bounds 1 and the last column or row.
 */
#include "chart/grid.h"

#include <cmath>
#include <limits>

#include "chart/single_precision.h"

namespace chart {

namespace {

// numerator / denominator, with an empty denominator giving an infinite
// quotient rather than a division by zero.
double quotient(double numerator, double denominator) {
  // copysign of a zero numerator is positive, so 0/0 also gives positive infinity.
  if (denominator == 0.0) return std::copysign(std::numeric_limits<double>::infinity(), numerator);
  return numerator / denominator;
}

}  // namespace

std::int32_t vertical_grid_step(float positive_full_scale, float negative_full_scale, float vertical_index) {
  // Example: full scales +1000 and -1000 with index 200 give a range of 2000, 10 divisions, and
  // 399/10 = 39.9 rows.
  const double range = std::fabs(static_cast<double>(positive_full_scale) - negative_full_scale);
  const double divisions = quotient(range, vertical_index);
  return nearest_limited(quotient(last_chart_row, divisions), 1, last_chart_row);
}

HorizontalGrid horizontal_grid(float seconds_per_screen, float horizontal_index) {
  float index = horizontal_index;
  // With an index of 0, the tries run 1, 10, 100 and so on. For 600 seconds per screen: 1 gives
  // 600 divisions, 10 gives 60, 100 gives 6, which is at most 40, so the index is 100 and 639/6 =
  // 106.5 columns.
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
  // For a step of 64, columns 0, 64, 128 and so on divide evenly and carry dots.
  const double columns = static_cast<double>(x) / horizontal_grid_step;
  return columns == std::trunc(columns);
}

Grid grid_for(const Scales& s, float seconds_per_screen) {
  const HorizontalGrid horizontal = horizontal_grid(seconds_per_screen, s.horizontal_index);
  return {seconds_per_screen, horizontal.effective_index, horizontal.step,
          vertical_grid_step(s.positive_full_scale, s.negative_full_scale, s.vertical_index)};
}

}  // namespace chart
