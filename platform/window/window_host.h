#pragma once

#include <SDL_events.h>
#include <SDL_video.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>

#include "console/host_interface.h"
#include "console/screen.h"
#include "platform/clocks/host_clock.h"
#include "platform/window/display_connection.h"
#include "platform/window/window_bell.h"
#include "platform/window/window_canvas.h"
#include "platform/window/window_keys.h"
#include "platform/picture/screen_picture.h"
#include "platform/picture/screen_changes.h"

namespace platform {

// The console in a desktop window: shows the screen model scaled to the
// window, reads the keyboard, rings the bell. The window is served (events
// read, picture sent) whenever the console presents or reads keys; events
// are read at most every 2 ms and a picture sent at most once per display
// frame.
class WindowHost final : public console::Display, public console::KeySource, public EventWait {
 public:
  // Opens the window titled with the program's name; throws HostUnavailable
  // when no display can be reached. terminate: a flag that, once set, ends
  // the program as by a break.
  WindowHost(const console::GlyphSource& glyphs, std::string program_name, const std::atomic<bool>& terminate);
  ~WindowHost() override;
  WindowHost(const WindowHost&) = delete;
  // Whether a graphical display answers, for --display=auto.
  static bool display_reachable();
  WindowHost& operator=(const WindowHost&) = delete;

  void attach(const console::Screen& screen, console::ScreenDamage& damage) override;
  void present() override { serve_window(); }
  void bell() override;
  bool chart_mode_available() override { return true; }

  // A window closed or a termination signal is the end request.
  void read_keys(console::KeyQueue& keys, Reading reading) override;
  // Once the window is closed no key can end a pause.
  bool key_can_come() override { return !ending(); }
  bool end_requested() override { return ending(); }
  // Whether the user closed the window.
  bool closed() const { return closed_; }

  // An idle step ends early on any window event, which is then handled,
  // on a termination signal, and when the window has something to show.
  // (Where the window's server cannot be watched, the step lasts a
  // hundredth of a second at the most, so that a signal is seen that soon.)
  void wait_for_event(std::chrono::nanoseconds limit) override;

 private:
  using Moment = std::chrono::steady_clock::time_point;

  // What the window last showed: a change of any of these is a new picture.
  struct ShownState {
    std::uint64_t version = 0;
    int cursor_row = 0;
    int cursor_column = 0;
    console::TextCursor cursor = console::TextCursor::hidden;
    bool cursor_lit = false;
    friend bool operator==(const ShownState&, const ShownState&) = default;
  };

  struct SdlVideo {
    SdlVideo();
    ~SdlVideo();
    SdlVideo(const SdlVideo&) = delete;
    SdlVideo& operator=(const SdlVideo&) = delete;
  };
  // The video that the display probe started, kept for the window that
  // follows: SDL's video is started once per window.
  static std::unique_ptr<SdlVideo> probed_video_;
  static std::unique_ptr<SdlVideo> take_video();
  struct WindowDeleter {
    void operator()(SDL_Window* window) const { SDL_DestroyWindow(window); }
  };

  // Reads the window's events and sends a new picture when one is due.
  void serve_window();
  void wait_with_sdl(std::chrono::nanoseconds limit);
  void pump_events();
  void handle(const SDL_Event& event);
  void close();
  bool ending() const { return closed_ || terminate_.load(); }
  ShownState state_now(Moment now) const;
  bool picture_outdated(const ShownState& state) const;
  // The next moment the window has something to show of its own: a
  // picture held back for the frame rate, or the cursor's next blink.
  std::optional<Moment> next_show_due(Moment now) const;
  void show(const ShownState& state);
  void save_screenshot();

  std::unique_ptr<SdlVideo> video_;
  std::unique_ptr<SDL_Window, WindowDeleter> window_;
  const console::GlyphSource& glyphs_;
  std::string program_name_;
  const std::atomic<bool>& terminate_;
  const console::Screen* screen_ = nullptr;
  console::ScreenDamage* damage_ = nullptr;
  WindowCanvas canvas_;
  DisplayConnection connection_;
  WindowBell bell_;
  KeyDecoder decoder_;
  std::deque<console::KeyEvent> typed_;
  bool closed_ = false;
  Picture picture_;
  std::optional<ShownState> shown_;
  Moment last_served_{};
  Moment last_presented_{};
};

}  // namespace platform
