#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "console/host_interface.h"
#include "platform/clocks/host_clock.h"
#include "platform/headless/key_script.h"
#include "runner/options.h"

namespace runner {

// What every display back end is built from.
struct DisplayContext {
  platform::HostClock& clock;
  const console::GlyphSource& glyphs;
  std::string program_name;
  std::vector<platform::ScriptItem> key_script;
  // Set by a termination signal: the display then ends the program as by a
  // break.
  const std::atomic<bool>& terminate;
  // How a terminal draws the chart.
  ChartChoice chart = ChartChoice::automatic;
  // The program starts at once, without its menu (--record, --measure):
  // where no display is reachable, or headless without a key script, it
  // runs unattended.
  bool starts_at_once = false;
  // A line for the user before the display starts (the live view's
  // address), on standard error; a terminal that the display is about to
  // take over shows it for a moment first.
  std::string notice = {};
};

// A started display as the console uses it: the object that shows the
// screen and reads the keys, and the host clock whose idle steps the
// display's events end early.
struct StartedDisplay {
  std::unique_ptr<console::Display> display;
  console::KeySource& keys;
  std::unique_ptr<platform::DisplayClock> clock;
  // Nobody types or reads the screen: the program runs until a termination
  // signal, which ends it as its exit key would.
  bool unattended = false;
  // Whether the final screen stays in view once the program has ended, as
  // the terminal's text does; a closed window and a headless run leave none.
  bool screen_stays = false;
  // Why the display itself asked the program to end (a closed window, a key
  // script used up), or none.
  std::function<const char*()> own_end_request = [] { return static_cast<const char*>(nullptr); };

  console::ConsoleHost console_host() const { return {*display, keys, *clock}; }
};

// One way of showing the console. Back ends are listed in the order that
// --display=auto tries them.
struct DisplayBackEnd {
  DisplayChoice choice;
  // Whether the back end can be started here, for --display=auto.
  bool (*reachable)();
  // Throws HostUnavailable when it cannot start after all.
  StartedDisplay (*create)(DisplayContext& context);
};

std::span<const DisplayBackEnd> display_back_ends();

// Starts the chosen display, or for auto the first reachable one (none
// reachable: headless for a program that starts at once); throws
// HostUnavailable when the choice is not among the back ends.
StartedDisplay make_display(DisplayChoice choice, DisplayContext& context,
                            std::span<const DisplayBackEnd> back_ends = display_back_ends());

}  // namespace runner
