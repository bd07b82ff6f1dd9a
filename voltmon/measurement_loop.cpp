#include "voltmon/measurement_loop.h"

#include <optional>

#include "board/registers.h"
#include "console/key.h"
#include "voltmon/meter_menu.h"
#include "voltmon/readout.h"

namespace voltmon {

namespace {

constexpr int first_readout_row = 3;
constexpr int row_below_readouts = 23;

// Space resets the minimum and maximum, M opens the menu; every other key,
// extended keys and Ctrl+Break included, is read and ignored.
void act_on_key(Meter& m, std::optional<console::Key> key) {
  if (key == console::keys::space) reset_minimum_and_maximum(m);
  if (key == console::Key::character('m') || key == console::Key::character('M')) {
    m.listeners.tell(events::ProgramState::menu);
    run_meter_menu(m);
    m.listeners.tell(events::ProgramState::recording);
  }
}

// The hundredth the idle steps round to, given to the instrument's own
// clock so that the wait never ends before the instrument counts as stopped.
constexpr double clock_step = 0.02;

// An instrument's block is the samples since the previous readout line: the
// meter waits for the first of them without spinning (a sample ends the
// wait), and ends with a fault once the instrument can give no more.
void wait_for_sample(Meter& m) {
  board::Instrument& instrument = *m.instrument;
  const float since = m.console.seconds_since_midnight();
  const double quiet = instrument.quiet_seconds(0.0) + clock_step;
  while (!instrument.sample_waiting(m.input_channel())) {
    if (const auto failure = instrument.failure(0.0)) throw console::Fault(*failure);
    m.console.idle_until([since, quiet](float now) { return board::seconds_since(since, now) > quiet; });
  }
}

}  // namespace

void run_measurement_loop(Meter& m) {
  // Measuring is what a recording is to the chart recorder.
  m.listeners.tell(events::ProgramState::recording);
  for (;;) {
    m.listeners.tell(events::LoopTurn{});
    if (m.instrument) wait_for_sample(m);
    take_reading(m);
    show_readout_line(m);
    act_on_key(m, m.console.poll_key());
    if (m.console.cursor_row() == row_below_readouts) m.console.locate(first_readout_row, 1);
  }
}

}  // namespace voltmon
