/*
 * Builds the display a program runs on by walking a table of back ends in order. Each create
 * function makes one host object, takes its key-source and event-wait views, and moves the object
 * into a StartedDisplay with a DisplayClock that waits on those events. Under auto the first back
 * end whose reachability check passes wins, so a window is preferred over the terminal. A named
 * choice skips the check. No match ends in HostUnavailable.
 */
#include "host/display_back_ends.h"

#include <array>

#include "host/headless/headless_host.h"
#include "host/terminal/terminal_host.h"
#include "host/terminal/terminal_session.h"
#include "host/usage_error.h"
#include "host/window/window_host.h"

namespace host {
namespace {

// Never picked by auto: with no one to type and no script it would end at
// once without a word.
bool picked_only_by_name() { return false; }

StartedDisplay create_headless(DisplayContext& context) {
  // Moves the key script out of the context, so the context is spent once this runs.
  auto headless = std::make_unique<HeadlessHost>(context.clock, std::move(context.key_script), context.glyphs,
                                                 context.terminate);
  // The references are taken before the move; they point at the heap object, which the
  // StartedDisplay keeps alive.
  console::KeySource& keys = *headless;
  EventWait& events = *headless;
  return {std::move(headless), keys, std::make_unique<DisplayClock>(context.clock, events)};
}

StartedDisplay create_window(DisplayContext& context) {
  auto window = std::make_unique<WindowHost>(context.glyphs, context.program_name, context.terminate);
  console::KeySource& keys = *window;
  EventWait& events = *window;
  return {std::move(window), keys, std::make_unique<DisplayClock>(context.clock, events)};
}

StartedDisplay create_terminal(DisplayContext& context) {
  auto terminal = std::make_unique<TerminalHost>(context.terminate, context.chart);
  console::KeySource& keys = *terminal;
  EventWait& events = *terminal;
  return {std::move(terminal), keys, std::make_unique<DisplayClock>(context.clock, events)};
}

// auto opens a window where it can, else takes over the terminal.
constexpr std::array<DisplayBackEnd, 3> built_in_back_ends = {{
    {DisplayChoice::window, WindowHost::display_reachable, create_window},
    {DisplayChoice::terminal, terminal_reachable, create_terminal},
    {DisplayChoice::headless, picked_only_by_name, create_headless},
}};

const char* display_name(DisplayChoice choice) {
  switch (choice) {
    case DisplayChoice::window:
      return "window";
    case DisplayChoice::terminal:
      return "terminal";
    case DisplayChoice::headless:
      return "headless";
    case DisplayChoice::automatic:
      break;
  }
  // Reached for automatic and for any value outside the enum.
  return "auto";
}

}  // namespace

std::span<const DisplayBackEnd> display_back_ends() { return built_in_back_ends; }

StartedDisplay make_display(DisplayChoice choice, DisplayContext& context,
                            std::span<const DisplayBackEnd> back_ends) {
  for (const DisplayBackEnd& back_end : back_ends) {
    // A named choice is created even when its reachability check would fail; only auto consults
    // it.
    const bool chosen = choice == DisplayChoice::automatic ? back_end.reachable() : back_end.choice == choice;
    if (chosen) return back_end.create(context);
  }
  if (choice == DisplayChoice::automatic) {
    throw HostUnavailable(
        "neither a graphical display nor a terminal is reachable here: one of them is needed, "
        "or --display=headless with --keys");
  }
  // A named choice is reached here only when the given span lacks an entry for it.
  throw HostUnavailable(std::string("the ") + display_name(choice) + " display is not available here");
}

}  // namespace host
