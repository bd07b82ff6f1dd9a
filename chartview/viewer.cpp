#include "chartview/viewer.h"

#include <algorithm>
#include <chrono>
#include <cstdint>

#include "chart/layout.h"
#include "chart/scale_keys.h"
#include "chart/single_precision.h"
#include "chartview/view_drawing.h"
#include "console/colours.h"
#include "console/key.h"
#include "console/scan_codes.h"

namespace chartview {

namespace {

constexpr int status_columns = 79;
// How much of a file has been read shows at the end of the prompt row,
// where a break report would land.
constexpr int progress_column = 71;
constexpr int break_report_column = 70;
// Readings in view that are all equal give no range to fit: the flat trace
// is given this much room above and below.
constexpr double flat_margin_volts = 0.5;

const record_index::Recording* shown_recording(const Viewer& v) {
  return v.view.recording < v.recordings.count() ? &v.recordings[v.view.recording] : nullptr;
}

void show_recording(Viewer& v, std::size_t index) {
  v.view.recording = index;
  show_whole(v.view, v.recordings[index]);
}

std::string events_warning(const Viewer& v) { return v.events ? v.events->warning : std::string(); }

KeyOutcome handle_scan_code(Viewer& v, const record_index::Recording& recording, unsigned char code) {
  View& view = v.view;
  switch (code) {
    case console::scan::left:
      move_cursor(view, -1);
      break;
    case console::scan::right:
      move_cursor(view, 1);
      break;
    case console::scan::page_up:
    case console::scan::ctrl_left:
      pan(view, recording, -1);
      break;
    case console::scan::page_down:
    case console::scan::ctrl_right:
      pan(view, recording, 1);
      break;
    case console::scan::home:
      go_to_start(view, recording);
      break;
    case console::scan::end:
      go_to_end(view, recording);
      break;
    default:
      return KeyOutcome::unchanged;
  }
  return KeyOutcome::redraw;
}

// Moves the cursor to the nearest mark after (direction 1) or before (-1)
// the cursor's column.
KeyOutcome go_to_mark(Viewer& v, const record_index::Recording& recording, int direction) {
  const record_index::RecordingEvents* told = record_index::events_of(v.events, recording);
  if (told == nullptr) return KeyOutcome::unchanged;
  const record_index::MarkEvent* nearest = nullptr;
  double nearest_distance = 0.0;
  for (const record_index::MarkEvent& mark : told->marks) {
    const double distance = direction * (column_of(v.view, mark.place.elapsed) - v.view.cursor);
    if (distance < 0.5 || (nearest != nullptr && distance >= nearest_distance)) continue;
    nearest = &mark;
    nearest_distance = distance;
  }
  if (nearest == nullptr) return KeyOutcome::unchanged;
  go_to_time(v.view, recording, nearest->place.elapsed);
  return KeyOutcome::redraw;
}

KeyOutcome handle_character(Viewer& v, const record_index::Recording* recording, char key) {
  View& view = v.view;
  switch (key) {
    case 'E':
    case console::keys::esc.as_character():
      return KeyOutcome::leave;
    case 'N':
      if (view.recording + 1 >= v.recordings.count()) return KeyOutcome::unchanged;
      show_recording(v, view.recording + 1);
      return KeyOutcome::redraw;
    case 'B':
      if (view.recording == 0) return KeyOutcome::unchanged;
      show_recording(v, view.recording - 1);
      return KeyOutcome::redraw;
    default:
      break;
  }
  if (recording == nullptr) return KeyOutcome::unchanged;
  switch (key) {
    case '+':
      zoom(view, *recording, 0.5);
      return KeyOutcome::redraw;
    case '-':
      zoom(view, *recording, 2.0);
      return KeyOutcome::redraw;
    case 'A':
      fit_scales_to_view(view, *recording);
      return KeyOutcome::redraw;
    case 'W':
      if (record_index::events_of(v.events, *recording) == nullptr) return KeyOutcome::unchanged;
      view.wall_clock = !view.wall_clock;
      return KeyOutcome::redraw;
    case ']':
      return go_to_mark(v, *recording, 1);
    case '[':
      return go_to_mark(v, *recording, -1);
    default:
      return KeyOutcome::unchanged;
  }
}

// A followed file is looked at ten times a second: new records show sooner
// than a person notices, and a watch of days costs next to nothing.
constexpr float look_interval = 0.1f;

}  // namespace

void fit_scales_to_view(View& view, const record_index::Recording& recording) {
  const record_index::RecordRange range = records_in_view(recording, view);
  record_index::Span span;
  for (int channel = 0; channel < recording.channels; ++channel) {
    span.take(recording.span(channel, range.first, range.last));
  }
  if (span.empty()) return;
  double high = static_cast<double>(span.high) / 1000.0;
  double low = static_cast<double>(span.low) / 1000.0;
  if (!(high > low)) {
    high += flat_margin_volts;
    low -= flat_margin_volts;
  }
  view.scales.positive_full_scale = chart::to_single(high);
  view.scales.negative_full_scale = chart::to_single(low);
}

KeyOutcome handle_view_key(Viewer& v, console::Key key) {
  const record_index::Recording* recording = shown_recording(v);
  if (!key.is_character()) {
    if (recording == nullptr) return KeyOutcome::unchanged;
    return handle_scan_code(v, *recording, key.scan_code());
  }
  const console::Key upper = key.upper_case();
  if (!chart::is_scale_key(upper)) return handle_character(v, recording, upper.as_character());
  // The prompt stands alone on its row: the time range and line count
  // come back with the redrawn view.
  v.console.locate(chart::prompt_row, 1);
  v.console.print_text(std::string(status_columns, ' '));
  chart::ask_scale_change(v.console, v.view.scales, upper, view_units(v.recordings, v.view, v.events).axis);
  return KeyOutcome::redraw;
}

bool take_new_records(Viewer& v, RecordFeed& feed) {
  const std::size_t recordings_before = v.recordings.count();
  const int starts_before = v.recordings.starts();
  const record_index::Recording* before = shown_recording(v);
  const bool was_last = v.view.recording + 1 >= recordings_before;
  const bool at_end = before == nullptr || (was_last && shows_end(v.view, *before));
  const bool whole = before == nullptr || shows_whole(v.view, *before);
  const std::string warning_before = events_warning(v);
  if (!feed.read_new()) return false;
  if (events_warning(v) != warning_before) v.notice = events_warning(v);
  if (v.recordings.starts() != starts_before) {
    // Another file, or the file cut short: what was shown is gone.
    View fresh = starting_view(v.recordings);
    fresh.scales = v.view.scales;
    v.view = fresh;
    return true;
  }
  if (!at_end || v.recordings.count() == 0) return true;
  if (v.recordings.count() != recordings_before) {
    show_recording(v, v.recordings.count() - 1);
  } else if (whole) {
    show_whole(v.view, v.recordings[v.view.recording]);
  } else {
    const int cursor = v.view.cursor;
    go_to_end(v.view, v.recordings[v.view.recording]);
    v.view.cursor = cursor;
  }
  return true;
}

namespace {

// While a file is read, the chart is drawn again this often (and when the
// reading catches up): often enough to watch it fill, seldom enough to cost
// little. Drawing is a real cost, paced by the real clock.
constexpr auto drawing_interval = std::chrono::milliseconds(250);

// The notice stands alone on the bottom row, in the white of the
// recorder's own warnings, clear of the share read.
void draw_notice(Viewer& v) {
  const std::size_t width = progress_column - 2;
  v.console.locate(chart::prompt_row, 1);
  v.console.set_color(console::colour::white);
  std::string row = v.notice.substr(0, width);
  row.resize(width, ' ');
  v.console.print_text(row);
  v.console.set_color(console::colour::light_grey);
  v.console.locate(chart::prompt_row, break_report_column);
}

void draw_with_progress(Viewer& v, const RecordFeed* feed) {
  draw_view(v.console, v.recordings, v.view, v.events);
  if (!v.notice.empty()) draw_notice(v);
  if (feed == nullptr || !feed->behind()) return;
  v.console.locate(chart::prompt_row, progress_column);
  v.console.set_color(console::colour::light_grey);
  v.console.print_text("READ");
  v.console.print_formatted("###", static_cast<std::int32_t>(feed->share_read() * 100.0));
  v.console.print_text("%");
  v.console.locate(chart::prompt_row, break_report_column);
}

// Reads a step of a file that is still being read, keys answered between
// steps.
void read_a_step(Viewer& v, RecordFeed& feed, std::chrono::steady_clock::time_point& next_drawing) {
  const bool any = take_new_records(v, feed);
  const auto now = std::chrono::steady_clock::now();
  if (!feed.behind() || (any && now >= next_drawing)) {
    draw_with_progress(v, &feed);
    next_drawing = now + drawing_interval;
  }
}

}  // namespace

void run_viewer(Viewer& v, RecordFeed* feed) {
  console::Console& c = v.console;
  v.notice = events_warning(v);
  if (feed == nullptr || !feed->behind()) draw_with_progress(v, feed);
  // The first step is drawn at once.
  auto next_drawing = std::chrono::steady_clock::now();
  for (;;) {
    // A step before each look at the keys: a file of one step is read whole
    // before the first key acts.
    if (feed != nullptr && feed->behind()) read_a_step(v, *feed, next_drawing);
    const std::optional<console::Key> key = c.poll_key();
    if (!key) {
      if (feed != nullptr && feed->behind()) continue;
      if (feed == nullptr || !feed->follows()) {
        c.idle_until_key();
        continue;
      }
      if (take_new_records(v, *feed)) draw_with_progress(v, feed);
      // Summed in single precision, as the clock's readings are made.
      const float next_look = c.seconds_since_midnight() + look_interval;
      c.idle_until([next_look](float time_of_day) { return time_of_day >= next_look; });
      continue;
    }
    KeyOutcome outcome = handle_view_key(v, *key);
    // Any key puts the notice away.
    if (!v.notice.empty() && outcome == KeyOutcome::unchanged) outcome = KeyOutcome::redraw;
    v.notice.clear();
    switch (outcome) {
      case KeyOutcome::leave:
        c.end_program();
      case KeyOutcome::redraw:
        draw_with_progress(v, feed);
        break;
      case KeyOutcome::unchanged:
        break;
    }
  }
}

}  // namespace chartview
