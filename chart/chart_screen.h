#pragma once

#include "chart/chart_units.h"
#include "chart/grid.h"
#include "chart/scales.h"
#include "console/colours.h"
#include "console/console.h"

namespace chart {

// Palette entry 3 turned into the orange of the hot-key letters.
inline constexpr int orange = console::colour::cyan;

// A cleared screen in the chart graphics mode with the orange in the
// palette. A display without that mode ends the program with its message.
void enter_chart_mode(console::Console& c);

// Both axes with their ticks and the grid's dots.
void draw_axes_and_grid(console::Console& c, const Grid& grid);

// The grid's white dots in column x, one every vertical grid step from row 0.
void draw_grid_dots(console::Console& c, const Grid& grid, int x);

// The legend items that every chart shows below it: the channel labels, the
// seconds per screen, the full scales and the vertical index in the axis'
// unit, the horizontal index and the Exit key, each hot key with an orange
// first letter. Leaves light grey in force.
void draw_scale_legend(console::Console& c, const Scales& s, const Grid& grid, const ChartUnits& units = {});

// Each channel's unit in its colour from (row, column), "0 bar" and
// "1 °C" eleven columns apart: shown where the readouts' units differ
// from the legend's (ChartUnits::per_channel). Leaves light grey in force.
void draw_channel_units(console::Console& c, const ChartUnits& units, int row, int column);

// The legend's items in the axis' unit and the channels' unit tags at
// (tags_row, tags_column), drawn afresh where the chart stays up while a
// channel comes to mean something else: each blanked at its widest first,
// so that no character of a longer unit is left behind.
void redraw_unit_items(console::Console& c, const Scales& s, const Grid& grid, const ChartUnits& units, int tags_row,
                       int tags_column);

}  // namespace chart
