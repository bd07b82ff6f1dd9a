#include "host/terminal/terminal_session.h"

#include <curses.h>
#include <langinfo.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "host/terminal/sixel.h"
#include "host/terminal/terminal_probe.h"
#include "host/usage_error.h"

namespace host {
namespace {

// The PC characters are shown through their Unicode equivalents, so the
// character type of the locale must be UTF-8; the C.UTF-8 locale stands in
// when the environment names none. Only the character type is touched:
// numbers keep the C locale's formats.
void choose_utf8_characters() {
  std::setlocale(LC_CTYPE, "");
  if (std::string_view(nl_langinfo(CODESET)) != "UTF-8") std::setlocale(LC_CTYPE, "C.UTF-8");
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

TerminalSession::TerminalSession() {
  if (const char* missing = terminal_missing()) throw HostUnavailable(missing);
  choose_utf8_characters();
  draws_pictures_ = attributes_announce_sixel(ask_device_attributes(STDIN_FILENO, STDOUT_FILENO));
  screen_ = newterm(nullptr, stdout, stdin);
  if (screen_ == nullptr) {
    throw HostUnavailable(std::string("the terminal type '") + std::getenv("TERM") + "' is not known here");
  }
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

}  // namespace host
