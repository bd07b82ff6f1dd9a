#pragma once

#include <cstdint>

#include "chart/layout.h"
#include "chart/scales.h"

namespace chart {

// Pixel rows from one grid dot to the next, 1..399.
std::int32_t vertical_grid_step(float positive_full_scale, float negative_full_scale, float vertical_index);

struct HorizontalGrid {
  float effective_index = 0.0f;  // seconds per division in force
  std::int16_t step = 1;         // pixel columns per division, 1..639
};
// A horizontal index of 0 picks the first of 1, 10, 100, ... seconds that
// gives at most 40 divisions per screen.
HorizontalGrid horizontal_grid(float seconds_per_screen, float horizontal_index);

// Whether pixel column x carries grid dots.
bool is_grid_column(int x, int horizontal_grid_step);

// The grid in force, worked out at every chart set-up.
struct Grid {
  float seconds_per_screen = 0.0f;  // the time that columns 0 to 639 stand for
  float effective_horizontal_index = 0.0f;
  std::int16_t horizontal_grid_step = 1;
  std::int32_t vertical_grid_step = 1;
};
Grid grid_for(const Scales& s, float seconds_per_screen);

}  // namespace chart
