#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "board/port_io.h"
#include "console/console.h"
#include "events/program_events.h"
#include "tests/fakes.h"
#include "platform/headless/headless_host.h"
#include "platform/clocks/host_clock.h"
#include "platform/sim/sim_board.h"
#include "platform/clocks/virtual_clock.h"
#include "tests/recording_ports.h"

namespace chartrec_testing {

// One port access as the program made it.
// How the machine's display behaves.
struct DisplayTraits {
  bool chart_mode = true;
  // As if a person watched: virtual time then moves a hundredth at a time
  // (without the real waits), where otherwise it jumps to the moments that
  // the program's waits name.
  bool watched = false;
};

// A headless display with those traits.
class ScenarioHost : public platform::HeadlessHost {
 public:
  ScenarioHost(platform::HostClock& clock, std::vector<platform::ScriptItem> script, const console::GlyphSource& glyphs,
               const std::atomic<bool>& terminate, DisplayTraits traits)
      : HeadlessHost(clock, std::move(script), glyphs, terminate), traits_(traits) {}
  bool chart_mode_available() override { return traits_.chart_mode; }
  bool watched() const override { return traits_.watched; }
  void wait_for_event(std::chrono::nanoseconds) override { ++steps_waited; }
  std::optional<double> work_due() const override {
    ++jumps_asked;
    return HeadlessHost::work_due();
  }

  // Idle steps of a hundredth (watched), and idle steps that asked how far
  // they may jump (not watched).
  int steps_waited = 0;
  mutable int jumps_asked = 0;

 private:
  DisplayTraits traits_;
};

// How a run ended.
enum class End { program_end, failed_end, user_break, fault };

// The machine the chart recorder runs on: the headless display, the
// simulated board and the virtual clock, typed at by a key script that ends
// the run (as by a break) once it is used up.
class ChartrecMachine {
 public:
  // wiring: the simulated board, as --sim gives it.
  explicit ChartrecMachine(const std::string& keys, const std::string& wiring = "",
                           const console::DateTime& start = platform::VirtualClock::default_start, DisplayTraits traits = {});

  // Runs a part of the program until it ends; its files are closed then.
  void run(const std::function<void()>& part);

  // The 80 characters of a screen row.
  std::string row(int r) const;
  // The colour of the cell's character.
  int colour(int r, int column) const;
  int pixel(int x, int y) const;
  // Pixels of one column of the chart (rows 0..399) in a given colour.
  std::vector<int> rows_in_colour(int x, int colour) const;
  const console::Screen& screen() const { return console.screen(); }
  std::string data_file(const std::string& name = "data.txt") const { return files.contents(name); }

  platform::VirtualClock clock;
  platform::SimBoard board;
  testing_support::RecordingPorts ports;
  fakes::FakeGlyphs glyphs;
  fakes::FakeFileSystem files;
  std::atomic<bool> terminate{false};
  ScenarioHost host;
  // The clock as the display's idle steps see it, the script's waits
  // included.
  platform::DisplayClock display_clock;
  console::Console console;
  End end = End::program_end;
  std::string fault_message;
};

// The whole chart recorder from its start.
class ChartrecRun : public ChartrecMachine {
 public:
  explicit ChartrecRun(const std::string& keys, const std::string& wiring = "",
                       const console::DateTime& start = platform::VirtualClock::default_start, DisplayTraits traits = {},
                       events::ProgramEvents& listeners = events::no_listener());
};

// The data file's complete records, without their line ends (a run ended by
// the script in the middle of a scan leaves its last record unfinished).
std::vector<std::string> records(const std::string& data);

// Keys that start a recording from the first menu: Enter, then the file name
// (empty for none) and Enter.
std::string start_keys(const std::string& file_name = "data.txt");

}  // namespace chartrec_testing
