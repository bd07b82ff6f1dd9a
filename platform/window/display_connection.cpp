#include "platform/window/display_connection.h"

#include <SDL_syswm.h>

#include "platform/signals/wake_up.h"

namespace platform {

DisplayConnection::DisplayConnection(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11) {
    display_ = info.info.x11.display;
  }
}

bool DisplayConnection::wait_for_news(std::chrono::nanoseconds limit) {
  auto* display = static_cast<Display*>(display_);
  // Events read from the socket while a request was answered wait in the
  // queue, where a wait on the socket would not see them.
  if (XEventsQueued(display, QueuedAlready) > 0) return true;
  return wait_for_input_or_wake_up(ConnectionNumber(display), limit);
}

void DisplayConnection::flush() {
  if (display_ != nullptr) XFlush(static_cast<Display*>(display_));
}

}  // namespace platform
