#pragma once

#include "chart/grid.h"
#include "chartrec/recorder.h"

namespace chartrec {

using chart::last_chart_column;
using chart::last_chart_row;

// Builds the chart screen from nothing: graphics mode, axes, grid, legend,
// the derived grid values, the sweep back at column 1. A display without the
// graphics mode ends the program.
void set_up_chart(Recorder& r);

// The readouts and the legend's units in what the channels measure now,
// the chart kept: after a channel came to mean something else.
void show_measured_units(Recorder& r);

// Back to the text mode; the caller goes on at the top of the menu.
void leave_chart(Recorder& r);

}  // namespace chartrec
