#pragma once

#include <cstdint>

namespace chart {

// Pixel row of a voltage between the full scales: the positive one at row 0,
// the negative one at row 399, values beyond either drawn at that edge.
std::int16_t plot_row_for(float voltage, float positive_full_scale, float negative_full_scale);

}  // namespace chart
