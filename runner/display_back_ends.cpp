#include "runner/display_back_ends.h"

#include <unistd.h>

#include <array>
#include <chrono>
#include <iostream>

#include "platform/headless/headless_host.h"
#include "platform/terminal/terminal_host.h"
#include "platform/terminal/terminal_session.h"
#include "platform/host_unavailable.h"
#include "platform/signals/wake_up.h"
#include "platform/window/window_host.h"

namespace runner {
namespace {

// Never picked by auto: with no one to type and no script it would end at
// once without a word.
bool picked_only_by_name() { return false; }

// Without a script, a program that starts at once runs on unattended;
// any other ends as by a break once its script is used up.
StartedDisplay create_headless(DisplayContext& context) {
  const bool unattended = context.starts_at_once && context.key_script.empty();
  const auto script_end = unattended ? platform::WhenScriptEnds::run_on : platform::WhenScriptEnds::end_program;
  auto headless = std::make_unique<platform::HeadlessHost>(context.clock, std::move(context.key_script), context.glyphs,
                                                           context.terminate, script_end);
  console::KeySource& keys = *headless;
  platform::EventWait& events = *headless;
  const platform::HeadlessHost& host = *headless;
  return {std::move(headless), keys, std::make_unique<platform::DisplayClock>(context.clock, events), unattended, false,
          [&host] {
            return host.script_used_up() ? "the --keys script ran out, which ends a headless run as Ctrl+Break does"
                                         : nullptr;
          }};
}

StartedDisplay create_window(DisplayContext& context) {
  auto window = std::make_unique<platform::WindowHost>(context.glyphs, context.program_name, context.terminate);
  console::KeySource& keys = *window;
  platform::EventWait& events = *window;
  const platform::WindowHost& host = *window;
  return {std::move(window), keys, std::make_unique<platform::DisplayClock>(context.clock, events), false, false,
          [&host] { return host.closed() ? "the window was closed" : nullptr; }};
}

// The terminal keeps the final screen's text.
StartedDisplay create_terminal(DisplayContext& context) {
  auto terminal = std::make_unique<platform::TerminalHost>(context.terminate, context.chart);
  console::KeySource& keys = *terminal;
  platform::EventWait& events = *terminal;
  return {std::move(terminal), keys, std::make_unique<platform::DisplayClock>(context.clock, events), false, true};
}

// auto opens a window where it can, else takes over the terminal.
constexpr std::array<DisplayBackEnd, 3> built_in_back_ends = {{
    {DisplayChoice::window, platform::WindowHost::display_reachable, create_window},
    {DisplayChoice::terminal, platform::terminal_reachable, create_terminal},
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
  return "auto";
}

// Long enough to read an address, short enough not to be a wait.
constexpr std::chrono::seconds notice_in_view{3};

// The notice on standard error; where that is the terminal the display
// takes over, left in view for a moment (a termination signal cuts it
// short) before the screen covers it.
void show_notice(const DisplayContext& context, DisplayChoice chosen) {
  if (context.notice.empty()) return;
  std::cerr << context.notice << std::endl;
  if (chosen != DisplayChoice::terminal || isatty(STDERR_FILENO) != 1) return;
  const auto until = std::chrono::steady_clock::now() + notice_in_view;
  for (auto now = std::chrono::steady_clock::now(); now < until && !context.terminate.load();
       now = std::chrono::steady_clock::now()) {
    platform::wait_for_input_or_wake_up(-1, until - now);
  }
}

}  // namespace

std::span<const DisplayBackEnd> display_back_ends() { return built_in_back_ends; }

StartedDisplay make_display(DisplayChoice choice, DisplayContext& context,
                            std::span<const DisplayBackEnd> back_ends) {
  for (const DisplayBackEnd& back_end : back_ends) {
    const bool chosen = choice == DisplayChoice::automatic ? back_end.reachable() : back_end.choice == choice;
    if (!chosen) continue;
    show_notice(context, back_end.choice);
    return back_end.create(context);
  }
  show_notice(context, DisplayChoice::headless);
  if (choice == DisplayChoice::automatic && context.starts_at_once) return create_headless(context);
  if (choice == DisplayChoice::automatic) {
    throw platform::HostUnavailable(
        "neither a graphical display nor a terminal is reachable here: one of them is needed, "
        "or --display=headless with --keys");
  }
  throw platform::HostUnavailable(std::string("the ") + display_name(choice) + " display is not available here");
}

}  // namespace runner
