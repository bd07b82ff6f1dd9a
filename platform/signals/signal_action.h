#pragma once

#include <signal.h>

namespace platform {

// While it lives, `action` answers `signal`; the action found before is
// restored at its end and stays readable, for a handler that passes the
// signal on to it.
class SignalAction {
 public:
  SignalAction(int signal, const struct sigaction& action);
  ~SignalAction();
  SignalAction(const SignalAction&) = delete;
  SignalAction& operator=(const SignalAction&) = delete;

  const struct sigaction& previous() const { return previous_; }

 private:
  int signal_;
  struct sigaction previous_ {};
};

// An action that calls handler with no other signal blocked.
struct sigaction calling(void (*handler)(int));
// An action that calls handler with the signal's details, restarting the
// system call it interrupted.
struct sigaction calling_with_details(void (*handler)(int, siginfo_t*, void*));
// An action that ignores the signal.
struct sigaction ignoring();

}  // namespace platform
