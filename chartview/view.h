#pragma once

#include <cstddef>

#include "chart/scales.h"
#include "record_index/recordings.h"
#include "console/screen.h"

namespace chartview {

inline constexpr int chart_columns = console::Screen::chart_width;
// Seconds per column where a recording gives no span of its own: the
// recorder's start-up plot interval.
inline constexpr double default_seconds_per_column = 0.1;

// What the chart shows of one recording: column x stands for the times that
// round to x from start in steps of seconds_per_column, so columns 0 to 639
// show start to start + 639 steps.
struct View {
  std::size_t recording = 0;
  double start = 0.0;
  double seconds_per_column = default_seconds_per_column;
  int cursor = 0;  // column 0..639
  chart::Scales scales;
  // Times shown as the wall clock's, where the recording's events tell when
  // it started, rather than as elapsed seconds.
  bool wall_clock = false;
};

// The time at the middle of column x.
double column_time(const View& view, double x);
// Where time t falls, in columns from column 0 (not rounded).
double column_of(const View& view, double t);
// The records in columns 0 to 639.
record_index::RecordRange records_in_view(const record_index::Recording& recording, const View& view);
// The record nearest to the middle of the cursor's column; the recording
// must not be empty.
std::size_t record_at_cursor(const record_index::Recording& recording, const View& view);

// The whole of the last recording.
View starting_view(const record_index::Recordings& recordings);

// The whole recording from its first record in column 0 to its last in
// column 639.
double whole_seconds_per_column(const record_index::Recording& recording);
void show_whole(View& view, const record_index::Recording& recording);
bool shows_whole(const View& view, const record_index::Recording& recording);
// Whether the last record is in view.
bool shows_end(const View& view, const record_index::Recording& recording);

// Halves (factor 0.5) or doubles (2) the seconds per column, keeping the
// time under the cursor where it is. Zooming in stops while a screen still
// spans about eight records; zooming out stops at the whole recording.
void zoom(View& view, const record_index::Recording& recording, double factor);
// Moves the view by whole screens (negative: back in time), the last column
// of one screen becoming the first of the next.
void pan(View& view, const record_index::Recording& recording, int screens);
void move_cursor(View& view, int columns);
void go_to_start(View& view, const record_index::Recording& recording);
void go_to_end(View& view, const record_index::Recording& recording);
// Puts the cursor at time t, moving the view to have t in the middle when
// t is out of view.
void go_to_time(View& view, const record_index::Recording& recording, double t);
// Shows the times from (column 0) to `to` (column 639); to must be above
// from.
void show_times(View& view, double from, double to);

}  // namespace chartview
