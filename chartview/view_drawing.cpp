#include "chartview/view_drawing.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "chart/chart_screen.h"
#include "chart/layout.h"
#include "chart/scaling.h"
#include "chart/single_precision.h"
#include "console/cp437.h"
#include "event_lines/wall_time.h"

namespace chartview {

namespace {

using namespace console::colour;
constexpr int last_column = chart::last_chart_column;
constexpr int spare_column = 70;
// Where the channels' units stand on the top row when they differ: at its
// right end, over a mark's number there.
constexpr int channel_units_column = 59;
constexpr int text_cell_width = console::Screen::cell_width;

// The first record of each column, and of the column after the last.
using ColumnStarts = std::array<std::size_t, chart_columns + 1>;

ColumnStarts column_starts(const record_index::Recording& recording, const View& view) {
  ColumnStarts starts{};
  for (int x = 0; x <= chart_columns; ++x) starts[x] = recording.first_record_from(column_time(view, x - 0.5));
  return starts;
}

int row_of(float millivolts, const chart::Scales& s) {
  const float volts = chart::to_single(static_cast<double>(millivolts) / 1000.0);
  return chart::plot_row_for(volts, s.positive_full_scale, s.negative_full_scale);
}

// A point of a trace; records outside the view stand at columns off the
// chart.
struct Point {
  double x = 0.0;
  int row = 0;
};

Point toward(const Point& from, const Point& to, double x) {
  const double share = (x - from.x) / (to.x - from.x);
  return {x, static_cast<int>(std::lround(from.row + share * (to.row - from.row)))};
}

// Draws a trace as one line from point to point, a line from a record off
// the chart cut where it comes onto the chart (just beyond its edge, so the
// line's own clipping decides the rest).
class Pen {
 public:
  Pen(console::Console& c, int colour) : console_(c), colour_(colour) {}

  void line_to(Point to) {
    if (last_) {
      Point from = *last_;
      if (from.x < -1.0) from = toward(to, from, -1.0);
      Point end = to;
      if (end.x > chart_columns) end = toward(from, end, chart_columns);
      console_.draw_line(static_cast<int>(std::lround(from.x)), from.row, static_cast<int>(std::lround(end.x)), end.row,
                         colour_);
    }
    last_ = to;
  }
  void move_to(Point to) { last_ = to; }

 private:
  console::Console& console_;
  int colour_;
  std::optional<Point> last_;
};

// The records at which a data column's readings begin to mean something
// else: its trace is not joined across them, as the recorder's is not.
std::vector<std::size_t> meaning_breaks(const record_index::Recording& recording,
                                        const record_index::RecordingEvents* told, int column) {
  std::vector<std::size_t> breaks;
  if (!told) return breaks;
  for (const record_index::MeaningChangeEvent& change : told->meaning_changes) {
    if (record_index::data_column(recording, *told, change.channel) == std::size_t(column) && change.place.records > 0) {
      breaks.push_back(static_cast<std::size_t>(change.place.records));
    }
  }
  return breaks;
}

void draw_trace(console::Console& c, const record_index::Recording& recording, const View& view,
                const ColumnStarts& starts, int channel, const std::vector<std::size_t>& breaks) {
  const chart::Scales& s = view.scales;
  const auto point_of = [&](std::size_t i) {
    return Point{column_of(view, recording.time(i)), row_of(recording.reading(channel, i), s)};
  };
  Pen pen(c, chart::trace_colour(channel));
  const auto go_to = [&](std::size_t i, Point to) {
    if (std::find(breaks.begin(), breaks.end(), i) != breaks.end()) {
      pen.move_to(to);
    } else {
      pen.line_to(to);
    }
  };
  if (starts[0] > 0) pen.move_to(point_of(starts[0] - 1));
  for (int x = 0; x < chart_columns; ++x) {
    const std::size_t first = starts[x];
    const std::size_t last = starts[x + 1];
    if (first == last) continue;
    go_to(first, {static_cast<double>(x), row_of(recording.reading(channel, first), s)});
    const record_index::Span span = recording.span(channel, first, last);
    c.draw_line(x, row_of(span.high, s), x, row_of(span.low, s), chart::trace_colour(channel));
    pen.move_to({static_cast<double>(x), row_of(recording.reading(channel, last - 1), s)});
  }
  if (starts[chart_columns] < recording.size()) go_to(starts[chart_columns], point_of(starts[chart_columns]));
}

// Alarm spans are hatched behind the grid and the traces: a dim red line
// on every fourth row.
constexpr int alarm_colour = red;
constexpr int alarm_hatch_rows = 4;

// The columns from an alarm's start to its end (to the recording's last
// record when it never went off), those in view hatched.
void draw_alarm_span(console::Console& c, const View& view, const record_index::Recording& recording,
                     const record_index::AlarmSpan& alarm) {
  const double end = alarm.to ? alarm.to->elapsed : recording.last_time();
  const double from = std::max(column_of(view, alarm.from.elapsed), 0.0);
  const double to = std::min(column_of(view, end), static_cast<double>(last_column));
  if (!(from <= to)) return;
  const int left = static_cast<int>(std::lround(from));
  const int right = static_cast<int>(std::lround(to));
  for (int y = 0; y <= chart::last_chart_row; y += alarm_hatch_rows) c.draw_line(left, y, right, y, alarm_colour);
}

// A line down the chart at the mark's time, its number in the top text row
// beside it (left of it at the right edge), and its note after the number
// as far as the row has room.
void draw_mark(console::Console& c, const View& view, const record_index::MarkEvent& mark) {
  const long x = std::lround(column_of(view, mark.place.elapsed));
  if (x < 0 || x > last_column) return;
  const int column = static_cast<int>(x);
  c.draw_line(column, 0, column, chart::last_chart_row, chart::mark_colour);
  std::string label = std::to_string(mark.number);
  const int cells = static_cast<int>(label.size());
  const int row_cells = chart_columns / text_cell_width;
  // The first text cell wholly right of the line, else the cells wholly left.
  int cell = column / text_cell_width + 1;
  if ((cell + cells) * text_cell_width > chart_columns) {
    cell = column / text_cell_width - cells;
  } else if (!mark.note.empty() && cell + cells < row_cells) {
    // One blank, then as much of the note as the row holds; appended, as a
    // literal plus a temporary string draws GCC 12's false overlap warning.
    const auto room = static_cast<std::size_t>(row_cells - cell - cells);
    label += ' ';
    label.append(console::cp437_text_from_utf8(mark.note), 0, room - 1);
  }
  c.locate(1, cell + 1);
  c.set_color(chart::mark_colour);
  c.print_text(label);
}

// A restart of the recorder's chart (new scales or grid, the recording going
// on) is a short tick down from the chart's top edge: it tells where the
// recorder's picture changed without standing for anything in the data.
constexpr int restart_colour = light_grey;
constexpr int restart_tick_rows = 8;

void draw_restart(console::Console& c, const View& view, const record_index::EventPlace& restart) {
  const long x = std::lround(column_of(view, restart.elapsed));
  if (x < 0 || x > last_column) return;
  c.draw_line(static_cast<int>(x), 0, static_cast<int>(x), restart_tick_rows - 1, restart_colour);
}

// A line down the chart where a channel began to measure something else,
// in the channel's trace colour, as the recorder draws it live.
void draw_meaning_change(console::Console& c, const View& view, const record_index::MeaningChangeEvent& change) {
  const long x = std::lround(column_of(view, change.place.elapsed));
  if (x < 0 || x > last_column) return;
  c.draw_line(static_cast<int>(x), 0, static_cast<int>(x), chart::last_chart_row, chart::trace_colour(change.channel));
}

// Where the recorder came back after a recording that ended uncleanly: a
// dotted line down the chart at the recording's first record, and how long
// it was away in the second text row beside it.
constexpr int back_colour = light_red;

std::string duration_text(double seconds) {
  constexpr auto seconds_a_day = static_cast<long long>(console::seconds_per_day);
  const long long whole = std::llround(std::max(seconds, 0.0));
  char text[32];
  if (whole < 60) {
    std::snprintf(text, sizeof text, "%llds", whole);
  } else if (whole < 3600) {
    std::snprintf(text, sizeof text, "%lldm %02llds", whole / 60, whole % 60);
  } else if (whole < seconds_a_day) {
    std::snprintf(text, sizeof text, "%lldh %02lldm", whole / 3600, whole / 60 % 60);
  } else {
    std::snprintf(text, sizeof text, "%lldd %02lldh", whole / seconds_a_day, whole / 3600 % 24);
  }
  return text;
}

void draw_back_after(console::Console& c, const View& view, const record_index::Recording& recording, double gap) {
  if (recording.size() == 0) return;
  const long x = std::lround(column_of(view, recording.first_time()));
  if (x < 0 || x > last_column) return;
  const int column = static_cast<int>(x);
  for (int y = 0; y <= chart::last_chart_row; y += 2) c.set_pixel(column, y, back_colour);
  const std::string label = "BACK AFTER " + duration_text(gap);
  const int cells = static_cast<int>(label.size());
  int cell = column / text_cell_width + 1;
  if ((cell + cells) * text_cell_width > chart_columns) cell = std::max(0, column / text_cell_width - cells);
  c.locate(2, cell + 1);
  c.set_color(back_colour);
  c.print_text(label);
}

std::int32_t as_count(std::size_t n) {
  return static_cast<std::int32_t>(std::min<std::size_t>(n, std::numeric_limits<std::int32_t>::max()));
}

void print_grey(console::Console& c, int row, int column, const char* text) {
  c.locate(row, column);
  c.set_color(light_grey);
  c.print_text(text);
}

// A moment of the recording on the wall clock: the date, and the time of day
// to the hundredth.
struct WallText {
  std::string date;
  std::string time;
};

WallText wall_text(const record_index::RecordingEvents& told, double elapsed) {
  const std::string text = event_lines::wall_time_text(told.start, elapsed);
  const std::size_t t = text.find('T');
  return {text.substr(0, t), text.substr(t + 1, 11)};
}

void draw_cursor_readings(console::Console& c, const record_index::Recording& recording, const View& view,
                          const chart::ChartUnits& units, const record_index::RecordingEvents* wall) {
  const std::size_t i = record_at_cursor(recording, view);
  for (int channel = 0; channel < recording.channels; ++channel) {
    c.locate(chart::readout_row, chart::readout_column(channel));
    c.set_color(chart::trace_colour(channel));
    c.print_reading("######.###",
                    chart::shown_number(units.channels[std::size_t(channel)], recording.reading(channel, i)));
  }
  print_grey(c, chart::readout_row, 31, "AT ");
  if (wall) {
    c.print_text("    " + wall_text(*wall, recording.time(i)).time);
  } else {
    c.print_formatted("########.## sec", recording.time(i));
  }
}

void draw_time_range(console::Console& c, const View& view, const record_index::RecordingEvents* wall) {
  print_grey(c, chart::prompt_row, 1, "FROM ");
  if (wall) {
    const WallText from = wall_text(*wall, column_time(view, 0));
    c.print_text(from.date + " " + from.time + " TO " + wall_text(*wall, column_time(view, last_column)).time);
    return;
  }
  c.print_formatted("########.##", column_time(view, 0));
  c.print_text(" TO ");
  c.print_formatted("########.## sec", column_time(view, last_column));
}

void draw_viewer_rows(console::Console& c, const record_index::Recordings& recordings, const View& view,
                      const chart::ChartUnits& units, const record_index::RecordingEvents* told) {
  const record_index::RecordingEvents* wall = view.wall_clock ? told : nullptr;
  const bool any = view.recording < recordings.count();
  print_grey(c, chart::readout_row, 55, "RECORDING ");
  c.print_formatted("###", as_count(any ? view.recording + 1 : 0));
  c.print_text(" OF ");
  c.print_formatted("###", as_count(recordings.count()));
  print_grey(c, chart::scan_row, 1, "RECORDS ");
  c.print_formatted("#########", as_count(any ? records_in_view(recordings[view.recording], view).size() : 0));
  draw_time_range(c, view, wall);
  print_grey(c, chart::prompt_row, 45, "UNREADABLE LINES ");
  c.print_formatted("#######", as_count(static_cast<std::size_t>(recordings.unreadable_lines())));
  if (any && recordings[view.recording].size() > 0) {
    draw_cursor_readings(c, recordings[view.recording], view, units, wall);
  }
}

}  // namespace

void draw_view(console::Console& c, const record_index::Recordings& recordings, View& view,
               const record_index::EventsLog* events) {
  chart::enter_chart_mode(c);
  chart::apply_scale_corrections(view.scales);
  const float seconds_per_screen = chart::to_single(last_column * view.seconds_per_column);
  const chart::Grid grid = chart::grid_for(view.scales, seconds_per_screen);
  const record_index::RecordingEvents* told = nullptr;
  if (view.recording < recordings.count()) told = record_index::events_of(events, recordings[view.recording]);
  if (told) {
    for (const record_index::AlarmSpan& alarm : told->alarms) {
      draw_alarm_span(c, view, recordings[view.recording], alarm);
    }
  }
  chart::draw_axes_and_grid(c, grid);
  c.draw_line(view.cursor, 0, view.cursor, chart::last_chart_row, blue);
  if (view.recording < recordings.count()) {
    const record_index::Recording& recording = recordings[view.recording];
    if (told) {
      for (const record_index::EventPlace& restart : told->restarts) draw_restart(c, view, restart);
      for (const record_index::MarkEvent& mark : told->marks) draw_mark(c, view, mark);
      for (const record_index::MeaningChangeEvent& change : told->meaning_changes) {
        draw_meaning_change(c, view, change);
      }
      if (told->back_after) draw_back_after(c, view, recording, *told->back_after);
    }
    const ColumnStarts starts = column_starts(recording, view);
    for (int channel = 0; channel < recording.channels; ++channel) {
      draw_trace(c, recording, view, starts, channel, meaning_breaks(recording, told, channel));
    }
  }
  const chart::ChartUnits units = view_units(recordings, view, events);
  chart::draw_scale_legend(c, view.scales, grid, units);
  if (units.per_channel) chart::draw_channel_units(c, units, 1, channel_units_column);
  draw_viewer_rows(c, recordings, view, units, told);
  c.set_color(light_grey);
  // Out of the way of the rows above: a break report lands here.
  c.locate(chart::prompt_row, spare_column);
}

chart::ChartUnits view_units(const record_index::Recordings& recordings, const View& view,
                             const record_index::EventsLog* events) {
  if (view.recording >= recordings.count()) return {};
  const record_index::Recording& recording = recordings[view.recording];
  // In the meanings at the cursor's record, which a change mid-recording
  // (a meter's rotary switch) may have left other than the start's.
  const record_index::RecordingEvents* told = record_index::events_of(events, recording);
  const std::size_t at = recording.size() > 0 ? record_at_cursor(recording, view) : 0;
  return chart::chart_units(record_index::meanings_at(recording, told, at), {true, recording.channels == 2});
}

}  // namespace chartview
