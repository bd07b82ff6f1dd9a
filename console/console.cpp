/*
 * Runs the console's screen, cursor, clock and idle steps over a host. The constructor attaches
 * the screen and its damage record to the host's display. Every clock read and every wait presents
 * the display first, so whatever was drawn shows before time is read or passes. Polling loops go
 * through idle_step, which throws UserBreak when the host asks to end, unless a file holds an
 * unfinished line. Only the loop-level idles then check the break keys; waits inside a board
 * operation skip that check.
 */
#include "console/console.h"

#include <cstdio>
#include <utility>

#include "console/file_table.h"
#include "console/time_of_day.h"

namespace console {

Console::Console(ConsoleHost host, const GlyphSource& glyphs, FileSystem& files, ProgramIdentity identity)
    : host_(host),
      screen_(glyphs),
      identity_(std::move(identity)),
      files_(std::make_unique<FileTable>(files, [&files] { return files.monotonic_seconds(); })) {
  host_.display.attach(screen_, screen_.damage());
}

Console::~Console() = default;

// Function-key labels are never shown, so there is nothing to take away.
void Console::hide_key_labels() {}

void Console::clear_screen() { screen_.clear(); }

void Console::locate(std::optional<int> row, std::optional<int> column) {
  // Rows and columns count from 1. An omitted one keeps the cursor's raw position, and any value
  // out of range faults before the cursor moves.
  const bool row_ok = !row || (*row >= 1 && *row <= screen_.rows());
  const bool column_ok = !column || (*column >= 1 && *column <= Screen::columns);
  if (!row_ok || !column_ok) {
    throw Fault(fault_message::illegal_function_call);
  }
  screen_.move_cursor(row.value_or(screen_.raw_cursor_row()), column.value_or(screen_.raw_cursor_column()));
}

void Console::set_color(int colour) {
  if (colour < 0 || colour > 15) {
    throw Fault(fault_message::illegal_function_call);
  }
  screen_.set_colour(static_cast<std::uint8_t>(colour));
}

// In the pending-wrap state the next character goes where a line end would
// put the cursor.
int Console::cursor_row() const {
  const int row = screen_.raw_cursor_row();
  if (screen_.raw_cursor_column() != Screen::pending_wrap_column) {
    return row;
  }
  // With 25 rows the region ends at row 24: a pending wrap on row 24 stays there instead of moving
  // past it.
  const int last_region_row = screen_.rows() - 1;
  return row >= last_region_row ? last_region_row : row + 1;
}

int Console::cursor_column() const {
  const int column = screen_.raw_cursor_column();
  return column == Screen::pending_wrap_column ? 1 : column;
}

void Console::beep() { host_.display.bell(); }

float Console::seconds_since_midnight() {
  host_.display.present();
  return seconds_of_day(day_hundredth(host_.clock.now()));
}

// Read at every step of a recording: the text is made only when the day
// changes.
std::string Console::today_text() {
  host_.display.present();
  const DateTime t = host_.clock.now();
  // An empty text forces the first build; afterwards only a change of day, month or year rebuilds
  // it.
  if (today_text_.empty() || t.day != text_date_.day || t.month != text_date_.month || t.year != text_date_.year) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d-%02d-%04d", t.month, t.day, t.year);
    today_text_ = text;
    text_date_ = t;
  }
  return today_text_;
}

void Console::idle() {
  idle_step();
  check_break_keys();
}

void Console::idle_until(const TimeReached& reached) {
  idle_step(first_hundredth_reached(reached));
  check_break_keys();
}

void Console::idle_until_key() {
  idle_step(std::nullopt);
  check_break_keys();
}

void Console::idle_within_operation() { idle_step(); }

void Console::idle_within_operation_until(const TimeReached& reached) {
  idle_step(first_hundredth_reached(reached));
}

void Console::wait_a_moment() {
  host_.display.present();
  host_.clock.idle();
}

void Console::wait_a_moment(std::optional<DayHundredth> until) {
  host_.display.present();
  host_.clock.idle_until(until);
}

void Console::idle_step() {
  wait_a_moment();
  end_if_requested();
}

void Console::idle_step(std::optional<DayHundredth> until) {
  wait_a_moment(until);
  end_if_requested();
}

void Console::end_if_requested() {
  if (host_.keys.end_requested() && !files_->holds_unfinished_line()) throw UserBreak();
}

}  // namespace console
