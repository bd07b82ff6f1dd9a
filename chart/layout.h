#pragma once

#include "console/colours.h"

// Where things stand on the chart screen (640x480, 30 text rows of 16
// pixels): the traces above, four text rows below.
namespace chart {

// Pixel columns 0..639 and rows 0..399 hold the traces; the time axis is
// row 400.
inline constexpr int last_chart_column = 639;
inline constexpr int last_chart_row = 399;
inline constexpr int time_axis_row = 400;

// The text rows below the chart, from the first down.
inline constexpr int first_text_row = 27;
inline constexpr int readout_row = first_text_row;  // the channels' labels and latest readings
inline constexpr int full_scale_row = 28;  // seconds per screen, plus full scale, horizontal index
inline constexpr int scan_row = 29;        // scan count, exit key, minus full scale, vertical index
inline constexpr int prompt_row = 30;      // the scale keys' questions and "DATA MISSED"

// Where a channel's latest reading is shown on the readout row.
constexpr int readout_column(int channel) { return 14 * channel + 5; }

// The colours of the time axis with the chart's left edge, of the grid dots
// and ticks, and of a mark's line and number, which stands out from the
// traces and the cursor.
inline constexpr int axis_colour = console::colour::green;
inline constexpr int grid_colour = console::colour::white;
inline constexpr int mark_colour = console::colour::yellow;

// The colour of a channel's trace, its label and its reading.
constexpr int trace_colour(int channel) { return console::colour::light_green + channel; }

}  // namespace chart
