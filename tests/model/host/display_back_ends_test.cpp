#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>

#include "host/display_back_ends.h"
#include "host/headless/headless_host.h"
#include "host/usage_error.h"
#include "host/virtual_clock.h"
#include "tests/fakes.h"

namespace {

using host::DisplayChoice;

struct Machine {
  host::VirtualClock clock;
  fakes::FakeGlyphs glyphs;
  std::atomic<bool> terminate{false};
  // The context refers to the clock, glyphs and flag declared above it, so those exist before it
  // is built.
  host::DisplayContext context{clock, glyphs, "voltmon", {}, terminate};
};

// Stand-ins that tell which back end was started.
struct WindowStandIn : fakes::FakeHost {};
struct TerminalStandIn : fakes::FakeHost {};

// The stand-ins' idle steps: nothing to wait for.
struct NoEvents final : host::EventWait {
  void wait_for_event(std::chrono::nanoseconds) override {}
  bool watched() const override { return false; }
};
NoEvents no_events;

// Reachability probes for the back-end lists below.
bool reachable() { return true; }
bool unreachable() { return false; }
template <typename StandIn>
host::StartedDisplay start(host::DisplayContext& context) {
  auto stand_in = std::make_unique<StandIn>();
  // The KeySource reference is taken before the move; the object stays where it is, so the
  // reference stays valid inside StartedDisplay.
  console::KeySource& keys = *stand_in;
  return {std::move(stand_in), keys, std::make_unique<host::DisplayClock>(context.clock, no_events)};
}
host::StartedDisplay window(host::DisplayContext& context) { return start<WindowStandIn>(context); }
host::StartedDisplay terminal(host::DisplayContext& context) { return start<TerminalStandIn>(context); }

TEST(DisplayBackEnds, HeadlessIsBuiltIn) {
  Machine machine;
  const host::StartedDisplay started = host::make_display(DisplayChoice::headless, machine.context);
  EXPECT_NE(dynamic_cast<host::HeadlessHost*>(started.display.get()), nullptr);
  EXPECT_EQ(&started.keys, dynamic_cast<console::KeySource*>(started.display.get()));
  // Its idle steps are the host clock's own: nobody watches, nothing wakes.
  started.clock->idle();
  EXPECT_DOUBLE_EQ(machine.clock.seconds_since_start(), 0.01);
  EXPECT_EQ(started.clock->seconds_since_start(), machine.clock.seconds_since_start());
}

TEST(DisplayBackEnds, AutoStartsTheFirstReachableOne) {
  Machine machine;
  // The window cannot be reached, so automatic falls through to the terminal.
  const host::DisplayBackEnd no_window[] = {{DisplayChoice::window, unreachable, window},
                                            {DisplayChoice::terminal, reachable, terminal}};
  EXPECT_NE(dynamic_cast<TerminalStandIn*>(
                host::make_display(DisplayChoice::automatic, machine.context, no_window).display.get()),
            nullptr);
  // With both reachable, the window wins because it comes first in the list.
  const host::DisplayBackEnd with_window[] = {{DisplayChoice::window, reachable, window},
                                              {DisplayChoice::terminal, reachable, terminal}};
  EXPECT_NE(dynamic_cast<WindowStandIn*>(
                host::make_display(DisplayChoice::automatic, machine.context, with_window).display.get()),
            nullptr);
}

TEST(DisplayBackEnds, AnExplicitChoiceIsStartedEvenWhenNotReachable) {
  Machine machine;
  const host::DisplayBackEnd back_ends[] = {{DisplayChoice::window, unreachable, window},
                                            {DisplayChoice::terminal, reachable, terminal}};
  EXPECT_NE(
      dynamic_cast<WindowStandIn*>(host::make_display(DisplayChoice::window, machine.context, back_ends).display.get()),
      nullptr);
}

TEST(DisplayBackEnds, AChoiceNotAmongTheBackEndsCannotStart) {
  Machine machine;
  const host::DisplayBackEnd only_terminal[] = {{DisplayChoice::terminal, unreachable, terminal}};
  // Automatic throws as well when its only entry cannot be reached.
  EXPECT_THROW(host::make_display(DisplayChoice::window, machine.context, only_terminal), host::HostUnavailable);
  EXPECT_THROW(host::make_display(DisplayChoice::automatic, machine.context, only_terminal), host::HostUnavailable);
}

}  // namespace
