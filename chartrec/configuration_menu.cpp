#include "chartrec/configuration_menu.h"

#include <string>

#include "board/dialogues.h"
#include "chartrec/chart_screen.h"
#include "chartrec/interval_entry.h"
#include "console/key.h"
#include "console/screen.h"

namespace chartrec {

namespace {

using console::Key;

// The board's address dialogues as the menu uses them: true once a board
// answers, false when the user gave up at the not-found dialogue. The key
// that confirmed an address entry is the menu's pressed key from then on.
bool found_after_dialogue(Recorder& r, const board::PresenceOutcome& outcome) {
  if (outcome.continue_key) r.pressed_key = outcome.continue_key;
  return outcome.board_found;
}

// Key "4": the address entry with its presence test.
bool board_address_entry(Recorder& r) { return found_after_dialogue(r, board::enter_base_address(r.console, r.board)); }

// The presence test with its not-found dialogue; for an instrument, its
// start with the not-started dialogue.
bool input_ready(Recorder& r) {
  if (!r.instrument) return found_after_dialogue(r, board::ensure_board_present(r.console, r.board));
  const int highest_channel = r.settings.channel_on[1] ? 1 : 0;
  return found_after_dialogue(r, board::ensure_instrument_started(r.console, r.board.profile, *r.instrument,
                                                                  highest_channel));
}

// Where the menu shows the port address, an instrument is named instead,
// within the row.
void draw_input_line(Recorder& r) {
  console::Console& c = r.console;
  c.locate(18, 20);
  if (!r.instrument) {
    c.print_formatted("4) Port Address           ####", r.board.variables.base_address, console::Ending::line_end);
    return;
  }
  const std::string label = "   Device  ";
  const std::size_t room = console::Screen::columns - 20 - label.size();
  c.print_text(label + r.instrument->description().substr(0, room), console::Ending::line_end);
}

void draw_channel_line(console::Console& c, int row, const char* label, bool on) {
  c.locate(row, 20);
  c.print_text(label);
  c.print_text(on ? "ON" : "OFF");
}

void draw_configuration_menu(Recorder& r) {
  console::Console& c = r.console;
  const Settings& s = r.settings;
  c.clear_screen();
  c.locate(6, 22);
  c.print_text("627 CONFIGURATION MENU");
  draw_channel_line(c, 10, "0) Channel 0               ", s.channel_on[0]);
  draw_channel_line(c, 12, "1) Channel 1               ", s.channel_on[1]);
  c.locate(14, 20);
  if (s.plot_rate >= 1.0f) {
    c.print_formatted("2) Plot Rate                ##.# Hz", s.plot_rate, console::Ending::line_end);
  } else {
    c.print_formatted("2) Plot Interval         #####.## seconds", s.plot_interval, console::Ending::line_end);
  }
  c.locate(16, 20);
  c.print_formatted("3) Averaging              ####", s.averaging_count, console::Ending::line_end);
  draw_input_line(r);
  c.locate(20, 16);
  c.print_text("Enter) Start");
  c.locate(22, 18);
  c.print_text("Esc) Exit program");
}

// What became of a menu key.
enum class MenuStep { redraw, start_recording };

// Both channels off: nothing happens. Otherwise the board must answer before
// the run flags are set for the recording.
MenuStep apply_start_rule(Recorder& r) {
  const Settings& s = r.settings;
  if (!s.channel_on[0] && !s.channel_on[1]) return MenuStep::redraw;
  if (!input_ready(r)) {
    leave_chart(r);
    return MenuStep::redraw;
  }
  set_run_flags(r);
  return MenuStep::start_recording;
}

// The tests run in order on the one pressed key, which the address entry
// may change for the tests after it.
MenuStep act_on_menu_key(Recorder& r) {
  Settings& s = r.settings;
  if (r.pressed_key == Key::character('0')) s.channel_on[0] = !s.channel_on[0];
  if (r.pressed_key == Key::character('1')) s.channel_on[1] = !s.channel_on[1];
  if (r.pressed_key == Key::character('2')) enter_plot_interval(r);
  if (r.pressed_key == Key::character('3')) enter_averaging_count(r);
  if (r.pressed_key == Key::character('4') && !r.instrument && !board_address_entry(r)) {
    leave_chart(r);
    return MenuStep::redraw;
  }
  if (r.pressed_key == console::keys::esc) r.console.end_program();
  if (r.pressed_key == console::keys::enter) return apply_start_rule(r);
  return MenuStep::redraw;
}

}  // namespace

void set_run_flags(Recorder& r) {
  const Settings& s = r.settings;
  r.console.clear_screen();
  r.selected_channel() = 0;
  r.two_channel_mode = s.channel_on[0] && s.channel_on[1];
  if (!r.two_channel_mode && s.channel_on[1]) r.selected_channel() = 1;
}

void configuration_menu(Recorder& r) {
  r.listeners.tell(events::ProgramState::menu);
  for (;;) {
    draw_configuration_menu(r);
    r.pressed_key = r.console.wait_key();
    if (act_on_menu_key(r) == MenuStep::start_recording) return;
  }
}

}  // namespace chartrec
