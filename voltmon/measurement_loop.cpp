#include "voltmon/measurement_loop.h"

#include <optional>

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
    m.listeners.state_changed(events::ProgramState::menu);
    run_meter_menu(m);
    m.listeners.state_changed(events::ProgramState::recording);
  }
}

}  // namespace

void run_measurement_loop(Meter& m) {
  // Measuring is what a recording is to the chart recorder.
  m.listeners.state_changed(events::ProgramState::recording);
  for (;;) {
    m.listeners.loop_turned();
    m.reading = board::read_selected_channel(m.board, m.points_to_average);
    show_readout_line(m);
    act_on_key(m, m.console.poll_key());
    if (m.console.cursor_row() == row_below_readouts) m.console.locate(first_readout_row, 1);
  }
}

}  // namespace voltmon
