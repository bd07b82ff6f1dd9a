/*
 * Repairs the user's scales in place so that the grid stays defined.
 */
#include "chart/scales.h"

#include "chart/single_precision.h"

namespace chart {

void apply_scale_corrections(Scales& s) {
  if (s.vertical_index <= 0.0f) s.vertical_index = 1.0f;
  if (s.negative_full_scale >= s.positive_full_scale) {
    // The sum is taken in double, and to_single holds it to the largest single if it goes beyond.
    s.positive_full_scale = to_single(static_cast<double>(s.negative_full_scale) + 1.0);
  }
}

}  // namespace chart
