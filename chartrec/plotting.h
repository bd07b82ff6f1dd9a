#pragma once

#include <cstdint>

#include "chartrec/recorder.h"

namespace chartrec {

// Pixel row of a voltage between the full scales: the positive one at row 0,
// the negative one at row 399, values beyond either drawn at that edge.
std::int16_t plot_row_for(float voltage, float positive_full_scale, float negative_full_scale);

// Writes the plot channel's reading to the data file, draws its trace from
// its previous point to the new one and shows the value below the chart.
void plot_point(Recorder& r);

}  // namespace chartrec
