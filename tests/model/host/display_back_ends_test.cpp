#include <gtest/gtest.h>

#include <atomic>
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
  host::DisplayContext context{clock, glyphs, "voltmon", {}, terminate};
};

// Stand-ins that tell which back end was started.
struct WindowStandIn : fakes::FakeHost {};
struct TerminalStandIn : fakes::FakeHost {};

bool reachable() { return true; }
bool unreachable() { return false; }
std::unique_ptr<console::ConsoleHost> window(host::DisplayContext&) { return std::make_unique<WindowStandIn>(); }
std::unique_ptr<console::ConsoleHost> terminal(host::DisplayContext&) { return std::make_unique<TerminalStandIn>(); }

TEST(DisplayBackEnds, HeadlessIsBuiltIn) {
  Machine machine;
  std::unique_ptr<console::ConsoleHost> display = host::make_display(DisplayChoice::headless, machine.context);
  EXPECT_NE(dynamic_cast<host::HeadlessHost*>(display.get()), nullptr);
}

TEST(DisplayBackEnds, AutoStartsTheFirstReachableOne) {
  Machine machine;
  const host::DisplayBackEnd no_window[] = {{DisplayChoice::window, unreachable, window},
                                            {DisplayChoice::terminal, reachable, terminal}};
  auto display = host::make_display(DisplayChoice::automatic, machine.context, no_window);
  EXPECT_NE(dynamic_cast<TerminalStandIn*>(display.get()), nullptr);
  const host::DisplayBackEnd with_window[] = {{DisplayChoice::window, reachable, window},
                                              {DisplayChoice::terminal, reachable, terminal}};
  display = host::make_display(DisplayChoice::automatic, machine.context, with_window);
  EXPECT_NE(dynamic_cast<WindowStandIn*>(display.get()), nullptr);
}

TEST(DisplayBackEnds, AnExplicitChoiceIsStartedEvenWhenNotReachable) {
  Machine machine;
  const host::DisplayBackEnd back_ends[] = {{DisplayChoice::window, unreachable, window},
                                            {DisplayChoice::terminal, reachable, terminal}};
  auto display = host::make_display(DisplayChoice::window, machine.context, back_ends);
  EXPECT_NE(dynamic_cast<WindowStandIn*>(display.get()), nullptr);
}

TEST(DisplayBackEnds, AChoiceNotAmongTheBackEndsCannotStart) {
  Machine machine;
  const host::DisplayBackEnd only_terminal[] = {{DisplayChoice::terminal, unreachable, terminal}};
  EXPECT_THROW(host::make_display(DisplayChoice::window, machine.context, only_terminal), host::HostUnavailable);
  EXPECT_THROW(host::make_display(DisplayChoice::automatic, machine.context, only_terminal), host::HostUnavailable);
}

}  // namespace
