#include "platform/window/window_host.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <iostream>

#include "console/key_queue.h"
#include "platform/error_line.h"
#include "platform/picture/screen_dump.h"
#include "platform/host_unavailable.h"

namespace platform {

namespace {

using namespace std::chrono_literals;

constexpr auto frame_interval = std::chrono::microseconds(16'667);
// Keys and window events are fetched at most this often, so a loop that
// reads the clock or polls keys in a burst stays cheap.
constexpr auto event_interval = 2ms;
constexpr auto cursor_blink_half_period = 250ms;
// Room for the window's title bar and frame beyond the picture.
constexpr int window_frame_allowance = 48;

std::string sdl_error() { return SDL_GetError(); }

// SDL falls back to drivers that draw nowhere visible when no display
// answers; only a desktop's display shows a window.
bool shows_on_a_desktop(const std::string& driver) { return driver == "x11" || driver == "wayland"; }

// Only the desktop displays that the environment names are tried: a display
// library that cannot connect writes its own complaint to standard error,
// ahead of the program's line.
std::string named_desktop_drivers() {
  std::string drivers;
  if (std::getenv("DISPLAY") != nullptr) drivers = "x11";
  if (std::getenv("WAYLAND_DISPLAY") != nullptr) drivers += drivers.empty() ? "wayland" : ",wayland";
  return drivers;
}

int initial_scale() {
  SDL_Rect usable{};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return 1;
  return whole_scale_to_fit(console::Screen::chart_width, console::Screen::chart_height, usable.w,
                            usable.h - window_frame_allowance);
}

SDL_Window* open_window(const std::string& title) {
  // Sized for the taller chart picture, so that a mode switch changes the
  // picture's bars and never the window.
  const int scale = initial_scale();
  SDL_Window* window =
      SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                       console::Screen::chart_width * scale, console::Screen::chart_height * scale,
                       SDL_WINDOW_RESIZABLE);
  if (window == nullptr) throw HostUnavailable("cannot open a window: " + sdl_error());
  SDL_SetWindowMinimumSize(window, console::Screen::chart_width / 4, console::Screen::chart_height / 4);
  return window;
}

// "chartrec-20260312-141503.png", or with "-2", "-3", ... when a picture of
// that second exists, so that no file is overwritten.
std::string screenshot_file_name(const std::string& program_name) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  const std::string stem = program_name + "-" + stamp;
  std::string name = stem + ".png";
  for (int copy = 2; std::filesystem::exists(name); ++copy) name = stem + "-" + std::to_string(copy) + ".png";
  return name;
}

}  // namespace

std::unique_ptr<WindowHost::SdlVideo> WindowHost::probed_video_;

// A second start of SDL's video right after the probe's end can find the X
// server resetting, as it does when its last client leaves, and fall back to
// a driver that shows nothing; so the probe's start is kept for the window.
bool WindowHost::display_reachable() {
  probed_video_.reset();
  if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr) return false;
  try {
    probed_video_ = std::make_unique<SdlVideo>();
    return true;
  } catch (const HostUnavailable&) {
    return false;
  }
}

std::unique_ptr<WindowHost::SdlVideo> WindowHost::take_video() {
  if (probed_video_) return std::move(probed_video_);
  return std::make_unique<SdlVideo>();
}

WindowHost::SdlVideo::SdlVideo() {
  // The runner's own handlers turn signals into an orderly end.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // The picture is scaled here and only changed parts are sent, which costs
  // less than a GPU texture, and far less where the GPU is emulated.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  const bool driver_named = std::getenv("SDL_VIDEODRIVER") != nullptr;
  std::string reason;
  const std::string drivers = driver_named ? "" : named_desktop_drivers();
  if (!driver_named && drivers.empty()) {
    throw HostUnavailable("cannot open a window: no graphical display is reachable (DISPLAY and WAYLAND_DISPLAY unset)");
  }
  if (!driver_named) SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    reason = " (" + sdl_error() + ")";
  } else if (!driver_named && !shows_on_a_desktop(SDL_GetCurrentVideoDriver())) {
    reason = " (no X or Wayland display)";
  } else {
    return;
  }
  SDL_Quit();
  throw HostUnavailable("cannot open a window: no graphical display is reachable" + reason);
}

WindowHost::SdlVideo::~SdlVideo() { SDL_Quit(); }

WindowHost::WindowHost(const console::GlyphSource& glyphs, std::string program_name,
                       const std::atomic<bool>& terminate)
    : video_(take_video()),
      window_(open_window(program_name)),
      glyphs_(glyphs),
      program_name_(std::move(program_name)),
      terminate_(terminate),
      canvas_(window_.get()),
      connection_(window_.get()) {
  SDL_StartTextInput();
}

WindowHost::~WindowHost() = default;

void WindowHost::attach(const console::Screen& screen, console::ScreenDamage& damage) {
  screen_ = &screen;
  damage_ = &damage;
  serve_window();
}

// Before keys are thrown away every event is read, however recently the
// window was served.
void WindowHost::read_keys(console::KeyQueue& keys, Reading reading) {
  if (reading == Reading::everything) {
    pump_events();
  } else {
    serve_window();
  }
  if (ending()) return keys.request_end();
  for (const console::KeyEvent& key : typed_) keys.push(key);
  typed_.clear();
}

void WindowHost::bell() { bell_.ring(); }

void WindowHost::serve_window() {
  const Moment now = std::chrono::steady_clock::now();
  if (now - last_served_ >= event_interval) {
    last_served_ = now;
    pump_events();
  }
  if (screen_ == nullptr || ending() || now - last_presented_ < frame_interval) return;
  const ShownState state = state_now(now);
  if (picture_outdated(state)) {
    show(state);
    last_presented_ = now;
  }
}

void WindowHost::wait_for_event(std::chrono::nanoseconds limit) {
  const Moment now = std::chrono::steady_clock::now();
  if (const std::optional<Moment> due = next_show_due(now)) limit = std::min<std::chrono::nanoseconds>(limit, *due - now);
  if (!connection_.watchable()) return wait_with_sdl(limit);
  if (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT) == SDL_TRUE || connection_.wait_for_news(limit)) pump_events();
  // The window has just been served: the steps that follow need not ask
  // the server again.
  last_served_ = std::chrono::steady_clock::now();
}

void WindowHost::wait_with_sdl(std::chrono::nanoseconds limit) {
  // SDL's wait cannot see the wake-up: it lasts a hundredth at the most, so
  // that a termination signal is seen that soon.
  limit = std::min<std::chrono::nanoseconds>(limit, HostClock::step);
  // SDL counts whole milliseconds: rounded up, so that the wait never ends
  // before the moment asked for and never polls without waiting.
  const auto milliseconds = std::max<std::int64_t>(1, std::chrono::ceil<std::chrono::milliseconds>(limit).count());
  SDL_Event event;
  if (SDL_WaitEventTimeout(&event, int(milliseconds)) == 0) return;
  handle(event);
  pump_events();
}

// The server is asked once; the events it gave are then taken one by one.
void WindowHost::pump_events() {
  SDL_PumpEvents();
  SDL_Event event;
  while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) handle(event);
  connection_.flush();
}

void WindowHost::handle(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      close();
      break;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_CLOSE) close();
      if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || event.window.event == SDL_WINDOWEVENT_EXPOSED) {
        canvas_.invalidate();
      }
      break;
    case SDL_KEYDOWN:
      if (requests_screenshot(event.key.keysym)) {
        if (event.key.repeat == 0) save_screenshot();
        break;
      }
      decoder_.decode(event, typed_);
      break;
    default:
      decoder_.decode(event, typed_);
      break;
  }
}

void WindowHost::close() {
  // The program ends as by a break; the window goes at once so that the
  // user sees the close take effect.
  closed_ = true;
  SDL_HideWindow(window_.get());
  connection_.flush();
}

bool WindowHost::picture_outdated(const ShownState& state) const { return state != shown_ || canvas_.invalid(); }

std::optional<WindowHost::Moment> WindowHost::next_show_due(Moment now) const {
  if (screen_ == nullptr || ending()) return std::nullopt;
  const ShownState state = state_now(now);
  if (picture_outdated(state)) return last_presented_ + frame_interval;
  if (state.cursor == console::TextCursor::hidden) return std::nullopt;
  return Moment((now.time_since_epoch() / cursor_blink_half_period + 1) * cursor_blink_half_period);
}

WindowHost::ShownState WindowHost::state_now(Moment now) const {
  ShownState state;
  state.version = screen_->version();
  if (screen_->mode() == console::ScreenMode::text) {
    state.cursor = screen_->text_cursor();
  }
  if (state.cursor != console::TextCursor::hidden) {
    state.cursor_row = screen_->raw_cursor_row();
    state.cursor_column = screen_->raw_cursor_column();
    state.cursor_lit = (now.time_since_epoch() / cursor_blink_half_period) % 2 == 0;
  }
  return state;
}

void WindowHost::show(const ShownState& state) {
  ScreenChanges changes = take_changes(*damage_, screen_->mode(), console::Screen::cell_height);
  if (changes.whole) {
    render_screen(*screen_, glyphs_, picture_);
  } else {
    for (const PixelRect& area : changes.areas) render_area(*screen_, glyphs_, picture_, area);
    // The cursor's old cell is painted afresh to take the cursor away.
    if (shown_ && shown_->cursor_lit) {
      const PixelRect old_cursor = cell_area(shown_->cursor_row, shown_->cursor_column);
      render_area(*screen_, glyphs_, picture_, old_cursor);
      changes.areas.push_back(old_cursor);
    }
  }
  if (state.cursor_lit) {
    const PixelRect cursor = cell_area(state.cursor_row, state.cursor_column);
    render_area(*screen_, glyphs_, picture_, cursor);
    draw_text_cursor(*screen_, picture_);
    changes.areas.push_back(cursor);
  }
  canvas_.show(picture_, changes);
  shown_ = state;
}

// The picture is the screen as the program left it, without the blinking
// cursor; a failure is reported and the program goes on undisturbed.
void WindowHost::save_screenshot() {
  if (screen_ == nullptr) return;
  try {
    write_png(screen_image(*screen_, glyphs_), screenshot_file_name(program_name_));
  } catch (const std::exception& error) {
    print_error_line(program_name_, error.what());
  }
}

}  // namespace platform
