/*
 * Checks how runner::make_display picks and starts a display back end. Each entry in a back-end
 * list pairs a DisplayChoice with a reachability test and a start function. Automatic takes the
 * first reachable entry in list order, an explicit choice starts its own entry whatever its test
 * says, and a choice with no usable entry throws HostUnavailable. Headless is built in, and it is
 * also what a program that starts at once gets when nothing is reachable; that result is marked
 * unattended unless a key script is given.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>

#include "runner/display_back_ends.h"
#include "console/key_queue.h"
#include "platform/headless/headless_host.h"
#include "platform/headless/key_script.h"
#include "platform/host_unavailable.h"
#include "platform/clocks/virtual_clock.h"
#include "tests/fakes.h"

namespace {

using runner::DisplayChoice;

// context is built from the members above it, so they are declared first and are constructed
// before it.
struct Machine {
  platform::VirtualClock clock;
  fakes::FakeGlyphs glyphs;
  std::atomic<bool> terminate{false};
  runner::DisplayContext context{clock, glyphs, "voltmon", {}, terminate};
};

// Stand-ins that tell which back end was started.
struct WindowStandIn : fakes::FakeHost {};
// Empty subclasses, so a dynamic_cast on the started display tells which start function ran.
struct TerminalStandIn : fakes::FakeHost {};

// The stand-ins' idle steps: nothing to wait for.
struct NoEvents final : platform::EventWait {
  // Returns at once and reports no watcher, so an idle step never blocks.
  void wait_for_event(std::chrono::nanoseconds) override {}
  bool watched() const override { return false; }
};
NoEvents no_events;

bool reachable() { return true; }
bool unreachable() { return false; }
// The KeySource reference is taken before the host is moved into StartedDisplay; moving the
// unique_ptr leaves the host where it is, so the reference stays valid.
template <typename StandIn>
runner::StartedDisplay start(runner::DisplayContext& context) {
  auto stand_in = std::make_unique<StandIn>();
  console::KeySource& keys = *stand_in;
  // The DisplayClock runs on the context's clock with no_events as its idle step.
  return {std::move(stand_in), keys, std::make_unique<platform::DisplayClock>(context.clock, no_events)};
}
runner::StartedDisplay window(runner::DisplayContext& context) { return start<WindowStandIn>(context); }
runner::StartedDisplay terminal(runner::DisplayContext& context) { return start<TerminalStandIn>(context); }

TEST(DisplayBackEnds, HeadlessIsBuiltIn) {
  Machine machine;
  const runner::StartedDisplay started = runner::make_display(DisplayChoice::headless, machine.context);
  EXPECT_NE(dynamic_cast<platform::HeadlessHost*>(started.display.get()), nullptr);
  // The keys are read from the host object itself.
  EXPECT_EQ(&started.keys, dynamic_cast<console::KeySource*>(started.display.get()));
  // Its idle steps are the host clock's own: nobody watches, nothing wakes.
  started.clock->idle();
  // One idle step advances the virtual clock by 0.01 s, and the display clock reads that same
  // time.
  EXPECT_DOUBLE_EQ(machine.clock.seconds_since_start(), 0.01);
  EXPECT_EQ(started.clock->seconds_since_start(), machine.clock.seconds_since_start());
}

TEST(DisplayBackEnds, AutoStartsTheFirstReachableOne) {
  Machine machine;
  // The window entry is unreachable, so automatic skips ahead to the terminal; with both reachable
  // below, list order picks the window.
  const runner::DisplayBackEnd no_window[] = {{DisplayChoice::window, unreachable, window},
                                            {DisplayChoice::terminal, reachable, terminal}};
  EXPECT_NE(dynamic_cast<TerminalStandIn*>(
                runner::make_display(DisplayChoice::automatic, machine.context, no_window).display.get()),
            nullptr);
  const runner::DisplayBackEnd with_window[] = {{DisplayChoice::window, reachable, window},
                                              {DisplayChoice::terminal, reachable, terminal}};
  EXPECT_NE(dynamic_cast<WindowStandIn*>(
                runner::make_display(DisplayChoice::automatic, machine.context, with_window).display.get()),
            nullptr);
}

TEST(DisplayBackEnds, AnExplicitChoiceIsStartedEvenWhenNotReachable) {
  Machine machine;
  // The window entry is started even though its reachability test fails.
  const runner::DisplayBackEnd back_ends[] = {{DisplayChoice::window, unreachable, window},
                                            {DisplayChoice::terminal, reachable, terminal}};
  EXPECT_NE(
      dynamic_cast<WindowStandIn*>(runner::make_display(DisplayChoice::window, machine.context, back_ends).display.get()),
      nullptr);
}

TEST(DisplayBackEnds, AChoiceNotAmongTheBackEndsCannotStart) {
  Machine machine;
  const runner::DisplayBackEnd only_terminal[] = {{DisplayChoice::terminal, unreachable, terminal}};
  // An explicit choice missing from the list and automatic with no reachable entry both throw;
  // without starts_at_once there is no headless fallback.
  EXPECT_THROW(runner::make_display(DisplayChoice::window, machine.context, only_terminal), platform::HostUnavailable);
  EXPECT_THROW(runner::make_display(DisplayChoice::automatic, machine.context, only_terminal), platform::HostUnavailable);
}

}  // namespace

namespace {

// A program that starts at once runs unattended where nobody can type: with
// no display reachable, or headless without a script; with a script or a
// display it is as interactive as ever.
TEST(DisplayBackEnds, AProgramThatStartsAtOnceRunsUnattendedWhereNobodyTypes) {
  const runner::DisplayBackEnd nothing_reachable[] = {{DisplayChoice::window, unreachable, window},
                                                      {DisplayChoice::terminal, unreachable, terminal}};
  Machine machine;
  // starts_at_once is what lets automatic fall back to headless instead of throwing, as menu_first
  // shows below.
  machine.context.starts_at_once = true;
  const runner::StartedDisplay unattended =
      runner::make_display(DisplayChoice::automatic, machine.context, nothing_reachable);
  EXPECT_NE(dynamic_cast<platform::HeadlessHost*>(unattended.display.get()), nullptr);
  EXPECT_TRUE(unattended.unattended);
  // No script: no key can come, and nothing asks the program to end.
  console::KeyQueue keys;
  // With no script, a read gives no key, and key_can_come reports that none will ever come.
  unattended.keys.read_keys(keys, console::KeySource::Reading::key);
  EXPECT_FALSE(keys.take());
  EXPECT_FALSE(unattended.keys.key_can_come());
  EXPECT_TRUE(runner::make_display(DisplayChoice::headless, machine.context).unattended);

  Machine scripted;
  scripted.context.starts_at_once = true;
  // A key script makes headless interactive, since keys can come.
  scripted.context.key_script = platform::parse_key_script("E");
  EXPECT_FALSE(runner::make_display(DisplayChoice::headless, scripted.context).unattended);
  const runner::DisplayBackEnd a_window[] = {{DisplayChoice::window, reachable, window}};
  // A reachable window is interactive even when the program starts at once.
  EXPECT_FALSE(runner::make_display(DisplayChoice::automatic, machine.context, a_window).unattended);

  Machine menu_first;
  EXPECT_THROW(runner::make_display(DisplayChoice::automatic, menu_first.context, nothing_reachable),
               platform::HostUnavailable);
  EXPECT_FALSE(runner::make_display(DisplayChoice::headless, menu_first.context).unattended);
}

}  // namespace
