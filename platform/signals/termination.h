#pragma once

#include <atomic>

#include "platform/signals/signal_action.h"

namespace platform {

// Set when SIGTERM, SIGHUP or SIGINT arrives, which also wakes the wait in
// progress; the display hosts report it as a request to end the program as
// by a break.
const std::atomic<bool>& termination_requested();

// While it lives, those signals set the flag above instead of killing the
// process; the handlers found before are restored at its end.
class TerminationHandlers {
 public:
  TerminationHandlers();
  TerminationHandlers(const TerminationHandlers&) = delete;
  TerminationHandlers& operator=(const TerminationHandlers&) = delete;

 private:
  SignalAction actions_[3];
};

}  // namespace platform
