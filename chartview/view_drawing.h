#pragma once

#include "chart/chart_units.h"
#include "record_index/events_log.h"
#include "record_index/recordings.h"
#include "chartview/view.h"
#include "console/console.h"

namespace chartview {

// Draws the view from nothing on the chart screen: the recorder's axes, grid
// dots and legend, the cursor column over them, each channel's trace (every column
// showing the lowest to the highest of its records) and the viewer's rows
// below the chart; with events, each mark of the recording as a numbered
// vertical line behind the traces and its alarm spans hatched behind the
// grid, and the legend and readings in the units the channels mean (each
// channel's unit at the right of the top row where they differ). The scales' corrections stay in the view,
// as in the recorder.
void draw_view(console::Console& c, const record_index::Recordings& recordings, View& view,
               const record_index::EventsLog* events = nullptr);

// The units of the recording in view, as its events give its channels'
// meanings (plain millivolts without them).
chart::ChartUnits view_units(const record_index::Recordings& recordings, const View& view,
                             const record_index::EventsLog* events);

}  // namespace chartview
