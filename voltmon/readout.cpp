#include "voltmon/readout.h"

#include "board/registers.h"
#include "console/screen.h"

namespace voltmon {

namespace {

constexpr char count_template[] = "########";
constexpr char volts_template[] = "#####.#####";

// Returns whether the input shows ON. An instrument has no digital input:
// nothing is shown, and it counts as off.
bool show_digital_input(Meter& m) {
  if (m.instrument) return false;
  m.console.locate(console::Screen::text_rows, 77);
  const bool input_high = (board::read_status(m.board) & board::register_map::digital_input_bit) != 0;
  m.console.print_text(input_high ? "OFF" : "ON ");
  return !input_high;
}

}  // namespace

void show_meter_header(Meter& m) {
  console::Console& c = m.console;
  c.clear_screen();
  c.locate(console::Screen::text_rows, 1);
  c.print_text("Press space to reset Max and Min or M for Menu");
  if (!m.instrument) {
    c.locate(console::Screen::text_rows, 63);
    c.print_text("Digital Input ");
  }
  c.locate(1, 1);
  c.print_text("  Count     Volts      Min         Max        Spread");
  c.locate(3, 1);
}

void show_readout_line(Meter& m) {
  console::Console& c = m.console;
  const float volts = m.reading.volts;
  // An instrument has no conversion code: its count is the samples averaged.
  c.print_formatted(count_template, m.instrument ? static_cast<float>(m.reading.samples) : m.reading.mean_code);
  c.print_formatted(volts_template, volts);
  if (volts < m.minimum) m.minimum = volts;
  if (volts > m.maximum) m.maximum = volts;
  c.print_formatted(volts_template, m.minimum);
  c.print_formatted(volts_template, m.maximum);
  const auto spread = static_cast<float>(static_cast<double>(m.maximum) - static_cast<double>(m.minimum));
  c.print_formatted(volts_template, spread, console::Ending::line_end);
  const int next_row = c.cursor_row();
  const bool digital_input = show_digital_input(m);
  c.locate(next_row, 1);
  m.listeners.tell(events::MeterReading{
      .number = ++m.readout_lines,
      .channel = m.input_channel(),
      .bipolar = m.input_mode() == bipolar,
      .points_averaged = m.points_to_average,
      .volts = volts,
      .minimum_volts = m.minimum,
      .maximum_volts = m.maximum,
      .spread_volts = spread,
      .digital_input = digital_input,
      .meaning = m.meanings[static_cast<std::size_t>(m.input_channel())],
  });
}

}  // namespace voltmon
