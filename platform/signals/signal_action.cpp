/*
 * Handles signals within a scope: the constructor installs an action and saves the one it
 * replaces, and the destructor puts the saved one back. Small builders make the actions to
 * install.
 */
#include "platform/signals/signal_action.h"

namespace platform {

SignalAction::SignalAction(int signal, const struct sigaction& action) : signal_(signal) {
  sigaction(signal_, &action, &previous_);
}

SignalAction::~SignalAction() { sigaction(signal_, &previous_, nullptr); }

struct sigaction calling(void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  return action;
}

struct sigaction calling_with_details(void (*handler)(int, siginfo_t*, void*)) {
  struct sigaction action {};
  action.sa_sigaction = handler;
  // calling sets no flags, so system calls its handler interrupts are not restarted.
  action.sa_flags = SA_SIGINFO | SA_RESTART;
  sigemptyset(&action.sa_mask);
  return action;
}

struct sigaction ignoring() { return calling(SIG_IGN); }

}  // namespace platform
