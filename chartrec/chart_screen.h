#pragma once

#include <cstdint>

#include "chartrec/recorder.h"

namespace chartrec {

// Chart geometry: pixel columns 0..639 and rows 0..399 hold the traces; the
// time axis is row 400.
inline constexpr int last_chart_column = 639;
inline constexpr int last_chart_row = 399;

// Builds the chart screen from nothing: graphics mode, axes, grid, legend,
// the derived grid values, the sweep back at column 1. A display without the
// graphics mode ends the program.
void set_up_chart(Recorder& r);

// Back to the text mode; the caller goes on at the top of the menu.
void leave_chart(Recorder& r);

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

// The grid's white dots in column x, one every vertical grid step from row 0.
void draw_grid_dots(Recorder& r, int x);

}  // namespace chartrec
