#include "voltmon/meter_menu.h"

#include <string>

#include "board/calibration.h"
#include "board/dialogues.h"
#include "board/registers.h"
#include "console/screen.h"
#include "voltmon/readout.h"

namespace voltmon {

namespace {

enum class MenuItem : std::int16_t {
  points_to_average = 1,
  input_channel = 2,
  digital_output_code = 3,
  input_mode = 4,
  recalibrate = 5,
  exit_program = 6,
  resume = 7,
};

void print_value_line(console::Console& c, const char* label, std::int16_t value) {
  c.print_text(label);
  c.print_integer(value, console::Ending::line_end);
}

// The menu's last row: the board's conversion clock, or the instrument.
std::string input_status(Meter& m) {
  if (m.instrument) return "Device " + m.instrument->description().substr(0, console::Screen::columns - 17);
  return "A/D clock = " + std::string(board::clock_class_text(board::clock_class(m.board.variables.calibration_time)));
}

void draw_meter_menu(Meter& m) {
  console::Console& c = m.console;
  c.clear_screen();
  c.locate(console::Screen::text_rows, 10);
  c.print_text(input_status(m));
  c.locate(1, 1);
  print_value_line(c, "(1)  # points to average (1-32767):    ", m.points_to_average);
  print_value_line(c, "(2)  input channel                     ", m.input_channel());
  print_value_line(c, "(3)  digital output code (0-15)        ", m.digital_output_code());
  c.print_text("(4)  input mode                        ");
  c.print_text(m.input_mode() == bipolar ? "bipolar" : "unipolar", console::Ending::line_end);
  c.print_text("(5)  recalibrate", console::Ending::line_end);
  c.print_text("(6)  exit program", console::Ending::line_end);
  c.print_text("(7)  resume operation", console::Ending::line_end);
  c.print_text("", console::Ending::line_end);
}

// A block of no conversions has no mean, so the entry is asked again until
// it names at least one point.
void enter_points_to_average(Meter& m) {
  std::int16_t points = 0;
  while (points < 1) points = m.console.input_integer("# points to average ", true);
  m.points_to_average = points;
}

// The code fills the control word's four low bits: a negative entry is
// brought into 0 to 15 like a positive one, by its non-negative remainder.
void enter_digital_output_code(Meter& m) {
  const int entry = m.console.input_integer("digital output code ", true);
  int code = entry % board::register_map::digital_output_codes;
  if (code < 0) code += board::register_map::digital_output_codes;
  m.digital_output_code() = static_cast<std::int16_t>(code);
}

void recalibrate(Meter& m) {
  m.console.clear_screen();
  calibrate_input(m);
}

// The other input channel; an instrument with one channel stays on it.
std::int16_t other_channel(Meter& m) {
  if (m.instrument && m.instrument->channel_count() < 2) return m.input_channel();
  return m.input_channel() == 0 ? std::int16_t{1} : std::int16_t{0};
}

// Every item but resume and exit; each changes the board at once.
void perform_menu_item(Meter& m, MenuItem item) {
  switch (item) {
    case MenuItem::points_to_average:
      enter_points_to_average(m);
      reset_minimum_and_maximum(m);
      break;
    case MenuItem::input_channel:
      m.input_channel() = other_channel(m);
      m.input().select_channel(m.input_channel());
      reset_minimum_and_maximum(m);
      break;
    case MenuItem::digital_output_code:
      enter_digital_output_code(m);
      board::write_program_control_word(m.board);
      break;
    case MenuItem::input_mode:
      m.input_mode() = m.input_mode() == bipolar ? unipolar : bipolar;
      recalibrate(m);
      reset_minimum_and_maximum(m);
      break;
    case MenuItem::recalibrate:
      recalibrate(m);
      reset_minimum_and_maximum(m);
      break;
    case MenuItem::exit_program:
      exit_meter(m);
    case MenuItem::resume:
      break;
  }
}

}  // namespace

void run_meter_menu(Meter& m) {
  for (;;) {
    draw_meter_menu(m);
    const std::int16_t selection = m.console.input_integer("Select", true);
    m.console.print_text("", console::Ending::line_end);
    if (selection < 1 || selection > 7) continue;
    const auto item = static_cast<MenuItem>(selection);
    if (item == MenuItem::resume) {
      show_meter_header(m);
      return;
    }
    perform_menu_item(m, item);
  }
}

void exit_meter(Meter& m) {
  m.listeners.tell(events::ProgramState::ended);
  m.console.clear_screen();
  m.console.locate(23, 1);
  m.console.end_program();
}

}  // namespace voltmon
