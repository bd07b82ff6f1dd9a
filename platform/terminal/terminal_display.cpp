#include "platform/terminal/terminal_display.h"

#include <curses.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "console/cp437.h"
#include "platform/picture/screen_changes.h"
#include "platform/terminal/sixel.h"
#include "platform/terminal/terminal_colours.h"
#include "platform/terminal/terminal_probe.h"

namespace platform {
namespace {

using console::Screen;

struct Room {
  int columns = 0;
  int rows = 0;
};

// The notice's own rows at the top of the terminal.
constexpr int notice_rows = 3;

constexpr const char* sixel_unannounced_line =
    "This terminal does not announce sixel: if no chart shows, use --chart=text";

// Pair 1 is the text mode's; the chart's palette entries follow.
constexpr int first_chart_pair = 2;

int cells_for(int pixels, int cell_size) { return (pixels + cell_size - 1) / cell_size; }

// Text and the text chart need the least terminal. A picture needs its
// pixels and a row below, so that drawing it never scrolls the terminal;
// cells of 8x16 pixels are assumed when the terminal does not tell their
// size.
Room room_needed(const Screen& screen, bool picture) {
  if (!picture || screen.mode() == console::ScreenMode::text) return {least_terminal_columns, least_terminal_rows};
  CellPixels cell = cell_pixels(STDOUT_FILENO);
  if (cell.width <= 0 || cell.height <= 0) cell = {Screen::cell_width, Screen::cell_height};
  return {cells_for(Screen::chart_width, cell.width), cells_for(Screen::chart_height, cell.height) + 1};
}

void write_all(std::string_view data) {
  while (!data.empty()) {
    const ssize_t written = write(STDOUT_FILENO, data.data(), data.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;  // the terminal is gone; nothing more can be shown
    data.remove_prefix(std::size_t(written));
  }
}

// Drawn at the top left corner; the cursor is put back where ncurses
// believes it is.
void draw_sixel(const std::string& sixel) { write_all("\x1b" "7\x1b[H" + sixel + "\x1b" "8"); }

void put_line(int row, const std::string& text) {
  if (row < LINES) mvaddnstr(row, 0, text.c_str(), COLS);
}

// The terminal's cursor shape for the screen's text cursor, where the
// terminal can vary it: normal for overtyping, very visible for inserting.
int cursor_visibility(console::TextCursor cursor) {
  switch (cursor) {
    case console::TextCursor::hidden: return 0;
    case console::TextCursor::underline: return 1;
    case console::TextCursor::lower_half: return 2;
  }
  return 0;
}

}  // namespace

TerminalDisplay::TerminalDisplay(ChartDrawing chart, ChartGlyphs glyphs, bool sixel_announced)
    : chart_(chart), sixel_announced_(sixel_announced), text_chart_(glyphs) {
  if (has_colors() && start_color() == OK && init_pair(1, COLOR_WHITE, COLOR_BLACK) == OK) text_pair_ = 1;
  cchar_t blank{};
  const wchar_t space[] = {L' ', L'\0'};
  setcchar(&blank, space, A_NORMAL, text_pair_, nullptr);
  wbkgrndset(stdscr, &blank);
}

void TerminalDisplay::show(const Screen& screen, console::ScreenDamage& damage) {
  if (!room_for(screen)) {
    show_notice(screen);
  } else if (screen.mode() == console::ScreenMode::text) {
    show_text(screen);
  } else if (sixel_chart()) {
    return show_picture(screen, damage);
  } else {
    return show_text_chart(screen, damage);
  }
  // Text is compared cell by cell; the chart starts whole when it returns.
  damage.clear();
}

void TerminalDisplay::redraw() { showing_ = Showing::nothing; }

void TerminalDisplay::wipe() {
  showing_ = Showing::nothing;
  erase();
  clearok(curscr, TRUE);
  refresh();
}

void TerminalDisplay::give_back_cursor_shape() { cursor_shape_.restore(); }

bool TerminalDisplay::room_for(const Screen& screen) const {
  const Room needed = room_needed(screen, sixel_chart());
  return COLS >= needed.columns && LINES >= needed.rows;
}

// Starts showing something else: the terminal is wiped at the next refresh.
void TerminalDisplay::begin(Showing showing) {
  if (showing_ == showing) return;
  showing_ = showing;
  erase();
  clearok(curscr, TRUE);
  shown_.forget();
  picture_whole_ = true;
  text_chart_.forget();
}

void TerminalDisplay::show_notice(const Screen& screen) {
  begin(Showing::notice);
  erase();
  curs_set(0);
  const Room needed = room_needed(screen, sixel_chart());
  put_line(0, "Please enlarge this terminal.");
  put_line(1, "It needs " + std::to_string(needed.columns) + " x " + std::to_string(needed.rows) + ",");
  put_line(2, "it has " + std::to_string(COLS) + " x " + std::to_string(LINES) + ".");
  if (screen.mode() == console::ScreenMode::chart) show_chart_text_rows_at_bottom(screen);
  refresh();
}

// Below the notice, the chart's text rows stay in view where they fit, so
// that what a key typed meanwhile answers is seen: a prompt, the break
// report.
void TerminalDisplay::show_chart_text_rows_at_bottom(const Screen& screen) {
  const int top = LINES - chart_text_rows;
  if (top <= notice_rows) return;
  for (int row = 0; row < chart_text_rows; ++row) {
    std::wstring text;
    for (int column = 1; column <= std::min(COLS, Screen::columns); ++column) {
      text += wchar_t(console::cp437_to_unicode(screen.cell(chart::first_text_row + row, column).character));
    }
    mvaddnwstr(top + row, 0, text.c_str(), int(text.size()));
  }
}

void TerminalDisplay::show_text(const Screen& screen) {
  begin(Showing::text);
  std::vector<console::Cell> cells = screen_cells(screen);
  const std::optional<int> left_out = left_out_.choose(screen, LINES);
  int cursor_row = screen.raw_cursor_row();
  if (left_out) {
    const auto row_start = cells.begin() + std::ptrdiff_t((*left_out - 1) * Screen::columns);
    cells.erase(row_start, row_start + Screen::columns);
    if (cursor_row > *left_out) --cursor_row;
  }
  std::vector<cchar_t> run;
  for (const CellRun& changed : shown_.update(cells)) {
    run.clear();
    for (int column = changed.first_column; column <= changed.last_column; ++column) {
      const auto& cell = cells[std::size_t((changed.row - 1) * Screen::columns + column - 1)];
      const wchar_t shown[] = {wchar_t(console::cp437_to_unicode(cell.character)), L'\0'};
      cchar_t c{};
      setcchar(&c, shown, A_NORMAL, text_pair_, nullptr);
      run.push_back(c);
    }
    mvadd_wchnstr(changed.row - 1, changed.first_column - 1, run.data(), int(run.size()));
  }
  show_cursor(screen, cursor_row);
  refresh();
}

void TerminalDisplay::show_cursor(const Screen& screen, int terminal_row) {
  curs_set(cursor_visibility(screen.text_cursor()));
  cursor_shape_.show(screen.text_cursor());
  // The pending-wrap column lies past the edge; the cursor waits at column 80.
  const int column = std::min(screen.raw_cursor_column(), Screen::columns);
  move(terminal_row - 1, column - 1);
}

// Where the terminal did not say that it draws sixel pictures, its last row
// (below the picture) says why the chart may not show.
void TerminalDisplay::show_picture(const Screen& screen, console::ScreenDamage& damage) {
  if (showing_ != Showing::picture) {
    begin(Showing::picture);
    curs_set(0);
    if (!sixel_announced_) put_line(LINES - 1, sixel_unannounced_line);
    refresh();
  }
  const ScreenChanges changes = take_changes(damage, screen.mode(), sixel_band_height);
  constexpr int width = Screen::chart_width, height = Screen::chart_height;
  const std::span<const std::uint8_t> now(screen.pixel_row(0), std::size_t(width * height));
  if (picture_whole_ || changes.whole) {
    picture_whole_ = false;
    return draw_sixel(encode_sixel(now, width, height, screen.palette()));
  }
  if (!changes.areas.empty()) draw_sixel(encode_sixel(now, width, height, screen.palette(), changes.areas));
}

// Each changed cell as a braille or half block character or a character
// of the text rows, in its colour on black; ncurses sends only what differs from what
// the terminal already shows.
void TerminalDisplay::show_text_chart(const Screen& screen, console::ScreenDamage& damage) {
  const TextChartLayout layout = TextChartLayout::filling(COLS, LINES);
  if (layout != text_chart_.layout()) redraw();
  begin(Showing::chart_text);
  text_chart_.lay_out(layout);
  use_palette(screen.palette());
  for (const ChangedChartCell& changed : text_chart_.update(screen, damage)) {
    const std::size_t colour = changed.cell.colour & 0x0F;  // a palette index has four bits
    const wchar_t shown[] = {wchar_t(changed.cell.character), L'\0'};
    cchar_t c{};
    int pair = first_chart_pair + int(colour);
    setcchar(&c, shown, bold_[colour] ? A_BOLD : A_NORMAL, 0, &pair);
    mvadd_wchnstr(changed.row - 1, changed.column - 1, &c, 1);
  }
  const int cursor_row = screen.raw_cursor_row();
  show_cursor(screen, cursor_row >= chart::first_text_row ? layout.text_row(cursor_row)
                                                         : layout.row_of_pixel((cursor_row - 1) * Screen::cell_height));
  refresh();
}

// A changed palette entry takes its pair along: ncurses redraws the cells
// drawn in it.
void TerminalDisplay::use_palette(const std::array<console::Rgb6, 16>& palette) {
  if (palette_shown_ == palette) return;
  palette_shown_ = palette;
  for (std::size_t index = 0; index < palette.size(); ++index) {
    const TerminalColour colour = nearest_terminal_colour(palette[index], COLORS);
    init_extended_pair(first_chart_pair + int(index), colour.number, COLOR_BLACK);
    bold_[index] = colour.bold;
  }
}

}  // namespace platform
