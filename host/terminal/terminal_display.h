#pragma once

#include "console/screen.h"
#include "host/terminal/cursor_shape.h"
#include "host/terminal/shown_cells.h"

namespace host {

// Shows the screen model on the terminal through ncurses: the text mode as
// characters, the chart mode as a sixel picture, and a notice instead of
// either while the terminal is too small for it.
class TerminalDisplay {
 public:
  // picture: whether the terminal draws sixel pictures.
  explicit TerminalDisplay(bool picture);

  // Shows the screen and clears its damage, now shown.
  void show(const console::Screen& screen, console::ScreenDamage& damage);
  // Draws everything afresh at the next show (after a resize).
  void redraw();
  // Before the terminal is given back.
  void give_back_cursor_shape();

 private:
  enum class Showing { nothing, notice, text, picture };

  bool room_for(const console::Screen& screen) const;
  void begin(Showing showing);
  void show_notice(const console::Screen& screen);
  void show_text(const console::Screen& screen);
  void show_picture(const console::Screen& screen, console::ScreenDamage& damage);
  void show_cursor(const console::Screen& screen);

  bool picture_;
  short text_pair_ = 0;
  Showing showing_ = Showing::nothing;
  ShownCells shown_;
  CursorShape cursor_shape_;
  // A fresh start sends the chart whole, after that only what changed.
  bool picture_whole_ = true;
};

}  // namespace host
