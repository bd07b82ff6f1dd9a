#pragma once

#include <SDL_audio.h>

#include <cstdint>
#include <vector>

namespace platform {

// The bell as a short tone on the default audio device. The device is
// opened at the first ring; without one the bell is silently nothing.
class WindowBell {
 public:
  WindowBell() = default;
  ~WindowBell();
  WindowBell(const WindowBell&) = delete;
  WindowBell& operator=(const WindowBell&) = delete;

  void ring();

 private:
  bool open();

  enum class State { unopened, open, unavailable };
  State state_ = State::unopened;
  SDL_AudioDeviceID device_ = 0;
  std::vector<std::int16_t> tone_;
};

}  // namespace platform
