#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "console/fault.h"
#include "tests/board_fixture.h"
#include "voltmon/voltmon.h"

namespace testing_support {

// How a meter run stopped: through its own end, or at the end request that
// the test types after its keys.
enum class MeterEnd { program_end, stopped };

// The meter on the simulated board and its console, on one virtual clock.
struct MeterFixture : BoardFixture {
  explicit MeterFixture(const std::string& wiring = "") : BoardFixture(wiring, testing_support::Program::meter) {}

  // Who hears the meter's readout lines.
  events::ProgramEvents* listener = &events::no_listener();
  // The meter's settings options, none unless a test gives them.
  voltmon::StartOptions options;

  // Types the keys (plain characters, "\r" for Enter), then the end request,
  // and runs the meter until it stops. A key the meter polls for between two
  // readout lines is taken after the line, so each key stands for one line.
  MeterEnd run(std::string_view keys) {
    host.type_text(keys);
    host.type(console::KeyEvent{console::KeyEvent::Kind::terminate, 0});
    try {
      voltmon::run_voltmon(console, ports, *listener, options);
    } catch (const console::ProgramEnd&) {
      return MeterEnd::program_end;
    } catch (const console::UserBreak&) {
    }
    return MeterEnd::stopped;
  }

  // The whole row, 80 characters with every blank kept.
  std::string full_row(int number) const { return fakes::row_text(console.screen(), number); }

  // The bytes written to the control word's port, from the given write on.
  std::vector<int> control_words(std::size_t from_write = 0) const {
    std::vector<int> words;
    const auto writes = ports.writes();
    for (std::size_t i = from_write; i < writes.size(); ++i) {
      if (writes[i].port == 560) words.push_back(writes[i].value);
    }
    return words;
  }
};

// Start-up keys that make each line the mean of 100 conversions, about six
// different ones of the simulated board, so that noisy inputs vary from line
// to line; the lines then start again at row 3.
inline constexpr char start_averaging_100[] = "YM1\r100\r7\r";

// The five fields of a readout line as printed.
struct ReadoutFields {
  std::string count, volts, minimum, maximum, spread;
};

inline ReadoutFields readout_fields(const std::string& row) {
  return {row.substr(0, 8), row.substr(8, 11), row.substr(19, 11), row.substr(30, 11), row.substr(41, 11)};
}

}  // namespace testing_support
