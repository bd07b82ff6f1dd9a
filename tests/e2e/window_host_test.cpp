/*
 * Tests the window host against an X display. With neither DISPLAY nor WAYLAND_DISPLAY set, it
 * reports no display and its constructor throws HostUnavailable. Under Xvfb, keys sent by xdotool
 * arrive as PC key events, and a break is reported ahead of keys typed before it. Closing the
 * window turns into terminate events. EnvironmentVariable sets a variable for one test and
 * restores it afterwards, while keys_read types on another thread as the test thread polls.
 */
#include "platform/window/window_host.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <future>
#include <optional>
#include <string>
#include <vector>

#include "console/screen.h"
#include "platform/clocks/real_clock.h"
#include "platform/host_unavailable.h"
#include "tests/desktop.h"
#include "tests/fakes.h"

namespace {

using namespace std::chrono_literals;
using console::KeyEvent;

// Sets or removes an environment variable for the test's duration.
class EnvironmentVariable {
 public:
  EnvironmentVariable(const char* name, const char* value) : name_(name) {
    // The string getenv returns may change with a later setenv, so it is copied into old_ before
    // set runs.
    if (const char* old = std::getenv(name)) old_ = old;
    set(value);
  }
  // Puts back the earlier value, or removes the variable when it had none before.
  ~EnvironmentVariable() { set(old_ ? old_->c_str() : nullptr); }

 private:
  void set(const char* value) {
    if (value != nullptr) {
      // The overwrite flag of 1 replaces a value already set.
      setenv(name_, value, 1);
    } else {
      unsetenv(name_);
    }
  }

  const char* name_;
  std::optional<std::string> old_;
};

// The keys the window reports within a time limit, as a program polls them
// while the user types (typing may remap the keyboard for a moment, so the
// window must read the keys as they come).
std::vector<KeyEvent> keys_read(platform::WindowHost& window, fakes::KeyReader& reader, platform::HostClock& clock,
                                std::size_t wanted, const std::function<bool()>& type = [] { return true; }) {
  // std::launch::async forces a separate thread, so typing goes on while this loop reads. A
  // deferred task would only run at typing.get(), after the loop.
  auto typing = std::async(std::launch::async, type);
  std::vector<KeyEvent> keys;
  const auto deadline = std::chrono::steady_clock::now() + 20s;
  // Stops at the wanted count or after 20 seconds, so a lost key yields a shorter vector and a
  // failed comparison instead of a hang.
  while (keys.size() < wanted && std::chrono::steady_clock::now() < deadline) {
    if (const auto key = reader.next_key()) {
      keys.push_back(*key);
    } else {
      // Between empty polls the window is presented and the clock idles, so the loop does not spin
      // at full speed.
      window.present();
      clock.idle();
    }
  }
  // get() waits for the typing thread to finish, so no xdotool call outlives the read.
  EXPECT_TRUE(typing.get()) << "typing failed";
  return keys;
}

TEST(WindowHost, WithoutADisplayTheWindowCannotStart) {
  const EnvironmentVariable no_x("DISPLAY", nullptr);
  const EnvironmentVariable no_wayland("WAYLAND_DISPLAY", nullptr);
  platform::RealClock clock;
  fakes::FakeGlyphs glyphs;
  const std::atomic<bool> terminate{false};
  EXPECT_FALSE(platform::WindowHost::display_reachable());
  // Construction needs a display, so it throws instead of making a window.
  EXPECT_THROW(platform::WindowHost(glyphs, "windowtest", terminate), platform::HostUnavailable);
}

TEST(WindowHost, RealKeyPressesArriveAsPcKeysAndClosingEndsTheProgram) {
  const desktop::VirtualDisplay display;
  if (display.name().empty() || !desktop::program_on_path("xdotool")) GTEST_SKIP() << "needs Xvfb and xdotool";
  // Points DISPLAY at the virtual display for this test only.
  const EnvironmentVariable on("DISPLAY", display.name().c_str());
  platform::RealClock clock;
  fakes::FakeGlyphs glyphs;
  const std::atomic<bool> terminate{false};
  ASSERT_TRUE(platform::WindowHost::display_reachable());
  platform::WindowHost window(glyphs, "windowtest", terminate);
  fakes::KeyReader reader(window);
  console::Screen screen(glyphs);
  window.attach(screen, screen.damage());
  const auto id = display.wait_for_window("windowtest", 30s);
  ASSERT_TRUE(id);

  const auto type = [&] {
    return display.press_keys(*id, {"a", "shift+b", "Return", "Left", "ctrl+c", "alt+x", "F12", "ctrl+End",
                                    "Escape", "BackSpace"}) &&
           display.type_text(*id, "\xC3\xA9");  // e acute
  };
  // Plain keys come as their character codes: Return 13, ctrl+c 3, Escape 27, BackSpace 8. Left,
  // alt+x, F12 and ctrl+End come as extended codes 75, 45, 134 and 117, and the UTF-8 e acute
  // arrives as the single character 130.
  EXPECT_EQ(keys_read(window, reader, clock, 11, type),
            (std::vector<KeyEvent>{KeyEvent::character('a'), KeyEvent::character('B'), KeyEvent::character(13),
                                   KeyEvent::extended(75), KeyEvent::character(3), KeyEvent::extended(45),
                                   KeyEvent::extended(134), KeyEvent::extended(117), KeyEvent::character(27),
                                   KeyEvent::character(8), KeyEvent::character(130)}));

  // A break typed after other keys is reported ahead of them.
  ASSERT_TRUE(display.press_keys(*id, {"x", "ctrl+Pause"}));
  // Only urgent readings are polled here, so the x typed first stays queued behind the break.
  const auto deadline = std::chrono::steady_clock::now() + 20s;
  std::optional<KeyEvent> request;
  while (!request && std::chrono::steady_clock::now() < deadline) {
    window.present();
    clock.idle();
    request = reader.urgent_key();
  }
  // ctrl+Pause becomes a ctrl_break event with code 0.
  EXPECT_EQ(request, (KeyEvent{KeyEvent::Kind::ctrl_break, 0}));
  // The x is still delivered after the break, so reporting the break urgently drops no key.
  EXPECT_EQ(keys_read(window, reader, clock, 1), (std::vector<KeyEvent>{KeyEvent::character('x')}));

  EXPECT_TRUE(window.key_can_come());
  ASSERT_TRUE(display.close_window(*id));
  // After the close, both an ordinary and an urgent read yield terminate, so the event is not used
  // up by being read once.
  EXPECT_EQ(keys_read(window, reader, clock, 1), (std::vector<KeyEvent>{KeyEvent{KeyEvent::Kind::terminate, 0}}));
  EXPECT_EQ(reader.urgent_key(), (KeyEvent{KeyEvent::Kind::terminate, 0}));
  // key_can_come, true while the window was open, turns false once it closes.
  EXPECT_FALSE(window.key_can_come());
}

}  // namespace
