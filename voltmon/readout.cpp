#include "voltmon/readout.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <variant>

#include "board/registers.h"
#include "console/cp437.h"
#include "console/screen.h"

namespace voltmon {

namespace {

constexpr char count_template[] = "########";
constexpr char volts_template[] = "#####.#####";

// The column heads; the readings' head names their unit, "Volts" for the
// Model 627's plain voltage, right-aligned over its column.
constexpr char count_head[] = "  Count ";
constexpr std::size_t value_head_width = 9;
constexpr char other_heads[] = "      Min         Max        Spread";

std::string value_head(const quantities::ChannelMeaning& meaning) {
  if (quantities::reads_as_millivolts(meaning)) return "    Volts";
  const std::string unit = console::cp437_text_from_utf8(quantities::shown_unit(meaning));
  return std::string(value_head_width - std::min(unit.size(), value_head_width), ' ') + unit;
}

// Volts as the channel means them: as they are for the plain voltage, else
// the recorded number (the volts' millivolts) in the shown unit; an
// overload as an infinity, which the readout prints as "OL".
console::Number shown_reading(const quantities::ChannelMeaning& meaning, float volts) {
  const double recorded = static_cast<double>(volts) * 1000.0;
  if (quantities::reads_as_millivolts(meaning) && !quantities::is_overload(recorded)) return volts;
  return quantities::shown_reading(meaning, recorded);
}

// The lowest and highest reading and their spread as shown; a falling
// scaling turns the lowest voltage into the highest value.
struct ShownRange {
  console::Number minimum;
  console::Number maximum;
  console::Number spread;
};

ShownRange shown_range(const quantities::ChannelMeaning& meaning, float minimum, float maximum, float spread) {
  if (quantities::reads_as_millivolts(meaning)) {
    return {shown_reading(meaning, minimum), shown_reading(meaning, maximum), shown_reading(meaning, spread)};
  }
  const double low = std::get<double>(shown_reading(meaning, minimum));
  const double high = std::get<double>(shown_reading(meaning, maximum));
  return {std::min(low, high), std::max(low, high), std::abs(high - low)};
}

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
  c.print_text(count_head + value_head(m.meanings[static_cast<std::size_t>(m.input_channel())]) + other_heads);
  c.locate(3, 1);
}

void show_readout_line(Meter& m) {
  console::Console& c = m.console;
  const float volts = m.reading.volts;
  // An instrument has no conversion code: its count is the samples averaged.
  c.print_formatted(count_template, m.instrument ? static_cast<float>(m.reading.samples) : m.reading.mean_code);
  const quantities::ChannelMeaning& meaning = m.meanings[static_cast<std::size_t>(m.input_channel())];
  c.print_reading(volts_template, shown_reading(meaning, volts));
  if (volts < m.minimum) m.minimum = volts;
  if (volts > m.maximum) m.maximum = volts;
  const auto spread = static_cast<float>(static_cast<double>(m.maximum) - static_cast<double>(m.minimum));
  const ShownRange shown = shown_range(meaning, m.minimum, m.maximum, spread);
  c.print_reading(volts_template, shown.minimum);
  c.print_reading(volts_template, shown.maximum);
  c.print_reading(volts_template, shown.spread, console::Ending::line_end);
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
