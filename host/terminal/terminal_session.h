#pragma once

struct screen;  // ncurses' SCREEN

namespace host {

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
  TerminalSession();
  ~TerminalSession();
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;

  // Whether the terminal announced sixel graphics before ncurses took over.
  bool draws_pictures() const { return draws_pictures_; }
  // Gives the terminal back now; the destructor then does nothing.
  void end();

 private:
  bool draws_pictures_ = false;
  ::screen* screen_ = nullptr;
};

}  // namespace host
