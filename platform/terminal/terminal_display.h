#pragma once

#include <array>
#include <optional>

#include "console/screen.h"
#include "platform/terminal/cursor_shape.h"
#include "platform/terminal/left_out_row.h"
#include "platform/terminal/shown_cells.h"
#include "platform/terminal/terminal_session.h"
#include "platform/terminal/text_chart.h"

namespace platform {

// Shows the screen model on the terminal through ncurses: the text mode as
// characters (in a terminal one row short, a blank row left out), the chart
// mode as a sixel picture or as text filling the terminal, and a notice
// instead of either while the terminal is too small for it.
class TerminalDisplay {
 public:
  // sixel_announced: whether the terminal said that it draws sixel
  // pictures; a picture drawn where it did not is told so on its last row.
  TerminalDisplay(ChartDrawing chart, ChartGlyphs glyphs, bool sixel_announced);

  // Shows the screen and clears its damage, now shown.
  void show(const console::Screen& screen, console::ScreenDamage& damage);
  // Draws everything afresh at the next show (after a resize).
  void redraw();
  // Leaves the terminal blank now.
  void wipe();
  // Before the terminal is given back.
  void give_back_cursor_shape();

 private:
  enum class Showing { nothing, notice, text, picture, chart_text };

  bool sixel_chart() const { return chart_ == ChartDrawing::sixel; }
  bool room_for(const console::Screen& screen) const;
  void begin(Showing showing);
  void show_notice(const console::Screen& screen);
  void show_chart_text_rows_at_bottom(const console::Screen& screen);
  void show_text(const console::Screen& screen);
  void show_picture(const console::Screen& screen, console::ScreenDamage& damage);
  void show_text_chart(const console::Screen& screen, console::ScreenDamage& damage);
  void use_palette(const std::array<console::Rgb6, 16>& palette);
  // The cursor at the terminal row that shows the screen's row.
  void show_cursor(const console::Screen& screen, int terminal_row);

  ChartDrawing chart_;
  bool sixel_announced_;
  short text_pair_ = 0;
  // The text chart's colour pairs, one for each palette entry on black, as
  // last set up for the palette, and whether each is drawn bold.
  std::optional<std::array<console::Rgb6, 16>> palette_shown_;
  std::array<bool, 16> bold_{};
  TextChart text_chart_;
  Showing showing_ = Showing::nothing;
  ShownCells shown_;
  LeftOutRow left_out_;
  CursorShape cursor_shape_;
  // A fresh start sends the chart whole, after that only what changed.
  bool picture_whole_ = true;
};

}  // namespace platform
