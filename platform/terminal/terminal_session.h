#pragma once

#include <string_view>

#include "platform/terminal/chart_choice.h"
#include "platform/terminal/text_chart.h"

struct screen;  // ncurses' SCREEN

namespace platform {

// How the terminal draws the chart mode: as a sixel picture, as text, or
// not at all.
enum class ChartDrawing { sixel, text, none };

// The drawing for the choice made: sixel where chosen, or for auto where
// the terminal announces sixel graphics; else text where the terminal can
// show it (colours and UTF-8); else none.
ChartDrawing chart_drawing(ChartChoice choice, bool announces_sixel, bool can_show_text_chart);

// The characters of a text chart for the terminal type that the
// environment names: half blocks on the Linux console ("linux" and its
// variants "linux-..."), whose fonts have no braille; braille elsewhere.
ChartGlyphs chart_glyphs(std::string_view terminal_type);

// Whether standard input and output are a terminal that ncurses can drive.
bool terminal_reachable();

// A string capability of the terminal's terminfo entry, or none when the
// entry lacks it; needs the session to be open.
const char* string_capability(const char* name);
// Sends a control sequence to the terminal at once, in order with what
// ncurses has sent.
void send_sequence(const char* sequence);

// The terminal on standard input and output, handed to ncurses in raw mode
// (Ctrl+C and Ctrl+\ arrive as keys, not signals) for as long as the object
// lives; the destructor gives it back as it was.
class TerminalSession {
 public:
  // Throws HostUnavailable when there is no usable terminal.
  explicit TerminalSession(ChartChoice chart);
  ~TerminalSession();
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;

  // How the chart is drawn here, decided as the session opened: the sixel
  // announcement is asked for before ncurses takes over.
  ChartDrawing chart_drawing() const { return chart_; }
  // The characters a text chart is drawn in here.
  ChartGlyphs chart_glyphs() const { return glyphs_; }
  // Whether the terminal said that it draws sixel pictures (asked unless
  // the text chart was chosen).
  bool sixel_announced() const { return sixel_announced_; }
  // Gives the terminal back now; the destructor then does nothing.
  void end();

 private:
  ChartDrawing chart_ = ChartDrawing::none;
  ChartGlyphs glyphs_ = ChartGlyphs::braille;
  bool sixel_announced_ = false;
  ::screen* screen_ = nullptr;
};

}  // namespace platform
