#pragma once

#include "platform/signals/signal_action.h"

namespace platform {

// While it lives, a terminal resize (SIGWINCH) also ends the wait in
// progress and is noted for the next look at the keyboard. The handler found
// at the start (ncurses' own, which turns the resize into a key) still runs
// first; it is restored at the end.
class ResizeWakeUp {
 public:
  ResizeWakeUp();
  ResizeWakeUp(const ResizeWakeUp&) = delete;
  ResizeWakeUp& operator=(const ResizeWakeUp&) = delete;

  // Whether a resize came since the last call.
  static bool take_resize();

 private:
  SignalAction action_;
};

}  // namespace platform
