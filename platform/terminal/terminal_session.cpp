#include "platform/terminal/terminal_session.h"

#include <curses.h>
#include <langinfo.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "platform/terminal/sixel.h"
#include "platform/terminal/terminal_probe.h"
#include "platform/host_unavailable.h"

namespace platform {
namespace {

// The PC characters are shown through their Unicode equivalents, so the
// character type of the locale must be UTF-8; the C.UTF-8 locale stands in
// when the environment names none. Only the character type is touched:
// numbers keep the C locale's formats. Returns whether the terminal may be
// taken to read UTF-8: only a locale of the environment that the system
// knows, and whose character set is another, says that it does not.
bool choose_utf8_characters() {
  const char* named = std::setlocale(LC_CTYPE, "");
  const bool utf8 = std::string_view(nl_langinfo(CODESET)) == "UTF-8";
  if (!utf8) std::setlocale(LC_CTYPE, "C.UTF-8");
  if (named == nullptr || utf8) return true;
  return std::string_view(named) == "C" || std::string_view(named) == "POSIX";
}

// Why the terminal display cannot start here, or nothing.
const char* terminal_missing() {
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    return "the terminal display needs a terminal on standard input and output";
  }
  const char* type = std::getenv("TERM");
  if (type == nullptr || *type == '\0' || std::string_view(type) == "dumb") {
    return "the terminal display needs TERM to name a screen-oriented terminal";
  }
  return nullptr;
}

// Key sequences are decoded by the program, not by ncurses, so that the
// keypad can stay in its numeric mode: in the application mode some
// terminals (the Linux console among them) send the same for the keypad's
// left arrow as for its 4, whether Num Lock is on or off.
void keep_keypad_numeric() {
  if (const char* numeric_keypad = string_capability("rmkx")) send_sequence(numeric_keypad);
}

}  // namespace

bool terminal_reachable() { return terminal_missing() == nullptr; }

ChartDrawing chart_drawing(ChartChoice choice, bool announces_sixel, bool can_show_text_chart) {
  if (choice == ChartChoice::sixel || (choice == ChartChoice::automatic && announces_sixel)) return ChartDrawing::sixel;
  return can_show_text_chart ? ChartDrawing::text : ChartDrawing::none;
}

ChartGlyphs chart_glyphs(std::string_view terminal_type) {
  const bool linux_console = terminal_type == "linux" || terminal_type.starts_with("linux-");
  return linux_console ? ChartGlyphs::half_blocks : ChartGlyphs::braille;
}

const char* string_capability(const char* name) {
  const char* value = tigetstr(name);
  return value == reinterpret_cast<const char*>(-1) ? nullptr : value;
}

// putp writes through standard output's buffer, ncurses its own screen
// updates straight to the terminal.
void send_sequence(const char* sequence) {
  putp(sequence);
  std::fflush(stdout);
}

TerminalSession::TerminalSession(ChartChoice chart) {
  if (const char* missing = terminal_missing()) throw HostUnavailable(missing);
  const bool utf8 = choose_utf8_characters();
  // A text chart asks nothing: a terminal that does not answer costs a
  // moment's wait. Sixel chosen by name asks too, to tell where it may not
  // show.
  sixel_announced_ = chart != ChartChoice::text &&
                     attributes_announce_sixel(ask_device_attributes(STDIN_FILENO, STDOUT_FILENO));
  screen_ = newterm(nullptr, stdout, stdin);
  if (screen_ == nullptr) {
    throw HostUnavailable(std::string("the terminal type '") + std::getenv("TERM") + "' is not known here");
  }
  chart_ = platform::chart_drawing(chart, sixel_announced_, utf8 && has_colors());
  glyphs_ = platform::chart_glyphs(std::getenv("TERM"));
  raw();
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  nodelay(stdscr, TRUE);
  keep_keypad_numeric();
  curs_set(0);
}

TerminalSession::~TerminalSession() { end(); }

void TerminalSession::end() {
  if (screen_ == nullptr) return;
  endwin();
  delscreen(screen_);
  screen_ = nullptr;
}

}  // namespace platform
