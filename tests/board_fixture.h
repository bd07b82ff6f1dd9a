#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/port_io.h"
#include "board/registers.h"
#include "console/console.h"
#include "platform/sim/sim_board.h"
#include "platform/sim/sim_wiring.h"
#include "platform/clocks/virtual_clock.h"
#include "tests/fakes.h"
#include "tests/recording_ports.h"

namespace testing_support {

// A virtual clock started at the given second of the day.
inline console::DateTime time_of_day(double seconds) {
  auto hundredths = static_cast<int>(seconds * 100.0 + 0.5);
  return {1994, 3, 7, hundredths / 360000, hundredths / 6000 % 60, hundredths / 100 % 60, hundredths % 100};
}

// A console host that keeps the time of the simulated board's host clock.
class ClockedHost : public fakes::FakeHost {
 public:
  explicit ClockedHost(platform::HostClock& host_clock) : host_clock_(host_clock) {}
  void idle() override {
    FakeHost::idle();
    host_clock_.idle();
  }
  console::DateTime now() override { return host_clock_.now(); }
  double seconds_since_start() override { return host_clock_.seconds_since_start(); }

 private:
  platform::HostClock& host_clock_;
};

// The programs whose board profiles the tests run the board code with.
enum class Program { meter, chart_recorder };

inline const board::BoardProfile& profile_of(Program program) {
  return program == Program::meter ? board::meter_profile : board::chart_recorder_profile;
}

// One program's console and board on a simulated board, all on one virtual
// clock that starts at the given second of the day.
struct BoardFixture {
  explicit BoardFixture(const std::string& wiring, Program program = Program::meter,
                        double start_seconds_of_day = 12 * 3600.0)
      : clock(time_of_day(start_seconds_of_day)),
        host(clock),
        console(host.roles(), glyphs, files,
                program == Program::meter ? fakes::meter_identity() : fakes::recorder_identity()),
        sim(platform::parse_sim_wiring(wiring), clock),
        ports(sim),
        board(ports, console, profile_of(program)) {}

  // The text of a screen row, trailing blanks dropped.
  std::string row(int number) const {
    std::string text = fakes::row_text(console.screen(), number);
    return text.substr(0, text.find_last_not_of(' ') + 1);
  }
  double seconds() { return clock.seconds_since_start(); }

  platform::VirtualClock clock;
  ClockedHost host;
  fakes::FakeGlyphs glyphs;
  fakes::FakeFileSystem files;
  console::Console console;
  platform::SimBoard sim;
  RecordingPorts ports;
  board::Board board;
};

}  // namespace testing_support
