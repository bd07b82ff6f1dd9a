/*
 * Maps times to chart columns and moves a View over one recording: zooming about the cursor,
 * panning by screens, and jumping to the start, the end or a time. Zoom, pan, and the jumps to the
 * end or to an out-of-view time end in keep_on_recording, which clamps start to the recording.
 * Zoom limits come from the whole span and the mean interval between records.
 */
#include "chartview/view.h"

#include <algorithm>
#include <cmath>

#include "chart/grid.h"

namespace chartview {

namespace {

constexpr int last_column = chart::last_chart_column;
// Zooming in stops where a screen spans fewer than this many records on
// average: closer in, the chart would show only the lines between them.
constexpr double fewest_records_per_screen = 8.0;

// Empty and single-record recordings both give 0, so whole_seconds_per_column falls back to the
// default.
double span_of(const record_index::Recording& recording) {
  return recording.size() == 0 ? 0.0 : recording.last_time() - recording.first_time();
}

// 1001 records over 100 s give a mean interval of 0.1 s, so the floor is 8 × 0.1 / last_column,
// unless the whole recording needs less.
double least_seconds_per_column(const record_index::Recording& recording) {
  const double whole = whole_seconds_per_column(recording);
  if (recording.size() < 2) return whole;
  const double mean_interval = span_of(recording) / static_cast<double>(recording.size() - 1);
  return std::min(whole, fewest_records_per_screen * mean_interval / last_column);
}

// Keeps the view on the recording: it neither starts before the first record
// nor goes on past the last once the recording fills the screen.
void keep_on_recording(View& view, const record_index::Recording& recording) {
  if (recording.size() == 0) return;
  const double earliest = recording.first_time();
  // A recording shorter than a screen gives latest below earliest; the max then pins start at the
  // first record.
  const double latest = std::max(earliest, recording.last_time() - last_column * view.seconds_per_column);
  view.start = std::clamp(view.start, earliest, latest);
}

int column_within_chart(double x) {
  // The negated test also sends NaN to column 0.
  if (!(x > 0.0)) return 0;
  if (x > last_column) return last_column;
  return static_cast<int>(std::lround(x));
}

}  // namespace

double column_time(const View& view, double x) { return view.start + x * view.seconds_per_column; }

double column_of(const View& view, double t) { return (t - view.start) / view.seconds_per_column; }

record_index::RecordRange records_in_view(const record_index::Recording& recording, const View& view) {
  // Half a column either side covers exactly the times that round to columns 0 through
  // chart_columns - 1.
  return {recording.first_record_from(column_time(view, -0.5)),
          recording.first_record_from(column_time(view, chart_columns - 0.5))};
}

std::size_t record_at_cursor(const record_index::Recording& recording, const View& view) {
  const double t = column_time(view, view.cursor);
  const std::size_t after = recording.first_record_from(t);
  // Past the last record the last is taken, before the first the first; otherwise the nearer
  // neighbour, with ties going to the earlier one.
  if (after == recording.size()) return after - 1;
  if (after == 0) return 0;
  return t - recording.time(after - 1) <= recording.time(after) - t ? after - 1 : after;
}

double whole_seconds_per_column(const record_index::Recording& recording) {
  const double span = span_of(recording);
  // A 100 s span gives 100 / last_column, putting the last record in the last column.
  return span > 0.0 ? span / last_column : default_seconds_per_column;
}

void show_whole(View& view, const record_index::Recording& recording) {
  view.seconds_per_column = whole_seconds_per_column(recording);
  view.start = recording.size() == 0 ? 0.0 : recording.first_time();
}

View starting_view(const record_index::Recordings& recordings) {
  View view;
  if (recordings.count() == 0) return view;
  view.recording = recordings.count() - 1;
  show_whole(view, recordings[view.recording]);
  return view;
}

bool shows_whole(const View& view, const record_index::Recording& recording) {
  // Zoomed out at least as far as the whole recording, with start not after its first record.
  return view.seconds_per_column >= whole_seconds_per_column(recording) &&
         (recording.size() == 0 || view.start <= recording.first_time());
}

bool shows_end(const View& view, const record_index::Recording& recording) {
  return recording.size() == 0 || column_of(view, recording.last_time()) < last_column + 0.5;
}

void zoom(View& view, const record_index::Recording& recording, double factor) {
  const double wanted = view.seconds_per_column * factor;
  const double whole = whole_seconds_per_column(recording);
  // A step below the floor is refused outright, leaving the view unchanged; zooming out is capped
  // at the whole recording instead.
  if (wanted < least_seconds_per_column(recording)) return;
  // Read before the scale changes, so start can be set back to keep this time under the cursor's
  // column, unless keep_on_recording then shifts it at an end.
  const double at_cursor = column_time(view, view.cursor);
  view.seconds_per_column = std::min(wanted, whole);
  view.start = at_cursor - view.cursor * view.seconds_per_column;
  keep_on_recording(view, recording);
}

void pan(View& view, const record_index::Recording& recording, int screens) {
  // Moving by last_column columns per screen makes the last column of one screen the first of the
  // next.
  view.start += screens * last_column * view.seconds_per_column;
  keep_on_recording(view, recording);
}

void move_cursor(View& view, int columns) { view.cursor = std::clamp(view.cursor + columns, 0, last_column); }

void go_to_start(View& view, const record_index::Recording& recording) {
  view.start = recording.size() == 0 ? 0.0 : recording.first_time();
  view.cursor = 0;
}

void go_to_end(View& view, const record_index::Recording& recording) {
  if (recording.size() == 0) return;
  // Puts the last record in the last column, clamps, then sets the cursor on wherever that record
  // lands.
  view.start = recording.last_time() - last_column * view.seconds_per_column;
  keep_on_recording(view, recording);
  view.cursor = column_within_chart(column_of(view, recording.last_time()));
}

void go_to_time(View& view, const record_index::Recording& recording, double t) {
  const double x = column_of(view, t);
  // In view means rounding to a column from 0 to last_column; otherwise t is centred at column
  // chart_columns / 2, rounded down by integer division.
  if (!(x > -0.5 && x < last_column + 0.5)) {
    view.start = t - (chart_columns / 2) * view.seconds_per_column;
    keep_on_recording(view, recording);
  }
  view.cursor = column_within_chart(column_of(view, t));
}

void show_times(View& view, double from, double to) {
  view.start = from;
  view.seconds_per_column = (to - from) / last_column;
}

}  // namespace chartview
