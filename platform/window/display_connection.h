#pragma once

#include <SDL_video.h>

#include <chrono>

namespace platform {

// The window's connection to an X server, watched directly: SDL's own wait
// asks the server for news many times over, where one wait on the socket
// tells when there is any. Other display servers are left to SDL.
class DisplayConnection {
 public:
  explicit DisplayConnection(SDL_Window* window);

  bool watchable() const { return display_ != nullptr; }
  // Waits until the server has sent something, a wake-up is given or a
  // signal arrives, or the limit has passed; true when something arrived or
  // had already been read, unhandled, before the wait. Watchable only.
  bool wait_for_news(std::chrono::nanoseconds limit);
  // Sends the requests that wait in the buffer. Flushing also asks the
  // server for news, so it is done after the window's own requests, not
  // before every wait.
  void flush();

 private:
  // An X display, kept untyped so that X's names stay out of this header.
  void* display_ = nullptr;
};

}  // namespace platform
