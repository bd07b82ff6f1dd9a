/*
 * Runs the address and start-up dialogues on the console and leaves all port work to the presence
 * test and calibration. Start-up enters by confirm_base_address, enter_base_address,
 * ensure_board_present or ensure_instrument_started, and each returns a PresenceOutcome. A
 * re-entry after the not-found dialogue runs inside enter_base_address's loop instead of calling
 * back into its caller. Entered addresses are stored in board.variables.base_address before the
 * presence test reads them there.
 */
#include "board/dialogues.h"

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>

#include "board/calibration.h"
#include "board/presence_test.h"
#include "console/console.h"
#include "console/key.h"
#include "console/numbers.h"
#include "console/screen.h"

namespace board {

namespace {

using console::Ending;

// The limit is on the text's length, not its value, so a longer decimal is refused even when its
// value would fit.
constexpr std::size_t longest_decimal_entry = 4;

// Asks until an entry is accepted; returns the address.
std::int16_t read_address(console::Console& console, const Board& board) {
  while (true) {
    if (board.profile.clears_screen_for_address_dialogue) console.clear_screen();
    console.print_text("Enter ADC% or DIP switch setting in binary.", Ending::line_end);
    console.print_text("(For binary, use 1 for ON and 0 for OFF. ");
    console.print_text(" Start with switch #7)");
    std::optional<std::int16_t> address = address_of_entry(console.input_line("", true));
    // A refused entry just prompts again; the screen is cleared first only when the profile asks
    // for it.
    if (address) return *address;
  }
}

void show_address(console::Console& console, std::int16_t address) {
  console.print_text("ADC% in decimal=");
  console.print_integer(address, Ending::next_zone);
  console.print_text("ADC% in Hex=");
  console.print_text(console::hex_text(address), Ending::line_end);
}

// Steps up to the continue prompt: returns the key that confirmed an address.
console::Key take_address(console::Console& console, Board& board) {
  while (true) {
    // The address is stored before it is shown, so an Esc re-entry overwrites it and the presence
    // test always reads the latest one.
    board.variables.base_address = read_address(console, board);
    show_address(console, board.variables.base_address);
    console.print_text("Enter space to continue or Esc to re-enter.", Ending::line_end);
    const console::Key key = console.wait_key();
    // Any key but Esc confirms, not only space, and that key is handed back for the outcome's
    // continue_key.
    if (key != console::keys::esc) return key;
    console.clear_screen();
  }
}

// The not-found dialogue: true when the user asks to enter another address.
bool retry_after_not_found(console::Console& console, const Board& board) {
  std::int16_t address = board.variables.base_address;
  console.beep();
  console.print_text("A Model 627 board was not");
  console.print_text(" found at address ");
  console.print_integer(address, Ending::none);
  console.print_text(" (");
  console.print_text(console::hex_text(address));
  console.print_text(" Hex)", Ending::line_end);
  // When the host refuses these ports, its reason is printed under the not-found line.
  auto refused = board.ports.refusal_reason(static_cast<std::uint16_t>(address));
  if (refused) console.print_text(*refused, Ending::line_end);
  console.print_text("Enter space to exit program or Esc to re-enter.", Ending::line_end);
  if (console.wait_key() != console::keys::esc) return false;
  console.clear_screen();
  return true;
}

// The not-started dialogue: true when the user asks to try again.
bool retry_after_not_started(console::Console& console, const std::string& reason) {
  console.beep();
  console.print_text(reason, Ending::line_end);
  console.print_text("Enter space to exit program or Esc to try again.", Ending::line_end);
  if (console.wait_key() != console::keys::esc) return false;
  console.clear_screen();
  return true;
}

bool is_one_of(console::Key key, std::string_view accepted) {
  return key.is_character() && accepted.find(key.as_character()) != std::string_view::npos;
}

}  // namespace

// Example: in "0111001" the OFF switches (0) weigh 64, 4 and 2, so the sum is 70 and the address
// 560. All ones give 0, since |v - 1| counts a 0 fully and a 1 not at all.
int switch_setting_address(std::string_view setting) {
  int sum = 0;
  for (std::size_t k = 1; k <= switch_setting_length; ++k) {
    double v = console::parse_number(setting.substr(k - 1, 1));
    double weight = std::ldexp(1.0, static_cast<int>(switch_setting_length - k));
    sum += static_cast<int>(std::nearbyint(weight * std::fabs(v - 1.0)));
  }
  return 8 * sum;
}

PresenceOutcome confirm_base_address(console::Console& console, Board& board) {
  while (true) {
    console.print_text("ADC address = ");
    console.print_integer(board.variables.base_address, Ending::none);
    console.print_text("? (Y/N)", Ending::line_end);
    const console::Key key = console.wait_key();
    // Keys other than Y or N are ignored and the question is asked again.
    if (is_one_of(key, "Yy")) return ensure_board_present(console, board);
    if (is_one_of(key, "Nn")) return enter_base_address(console, board);
  }
}

PresenceOutcome enter_base_address(console::Console& console, Board& board) {
  PresenceOutcome outcome;
  while (true) {
    outcome.continue_key = take_address(console, board);
    outcome.board_found = test_board_presence(console, board);
    // The loop ends only on a found board or a declined retry; Esc in the not-found dialogue goes
    // round to a new entry.
    if (outcome.board_found || !retry_after_not_found(console, board)) return outcome;
  }
}

std::optional<std::int16_t> address_of_entry(std::string entry) {
  // A seven-character entry becomes the number text of its switch address, which then passes the
  // same length, rounding and range checks as a typed decimal.
  if (entry.size() == switch_setting_length) entry = console::number_text(switch_setting_address(entry));
  if (entry.size() > longest_decimal_entry) return std::nullopt;
  // Four characters can still reach beyond the 16-bit range with an
  // exponent ("9E99"); such an entry is refused like an overlong one.
  double address = std::nearbyint(console::parse_number(entry));
  // Under the default rounding mode, "2.5" gives 2 and "3.5" gives 4. The range check comes before
  // the cast, because converting an out-of-range double to int16_t is undefined.
  if (address < -32768.0 || address > 32767.0) return std::nullopt;
  return static_cast<std::int16_t>(address);
}

bool test_board_presence(console::Console& console, Board& board) {
  if (board.profile.clears_screen_for_address_dialogue) console.clear_screen();
  console.print_text("Testing for presence of A/D board . . .", Ending::line_end);
  return board_answers_at_base_address(board);
}

void calibrate_board(console::Console& console, Board& board) {
  switch (board.profile.calibrating_notice) {
    case CalibratingNotice::at_cursor:
      console.print_text("Calibrating");
      // The cursor keeps its row and returns to column 1, so the next output on that row starts
      // where the notice began.
      console.locate(std::nullopt, 1);
      break;
    case CalibratingNotice::on_status_line:
      console.locate(console::Screen::text_rows, 30);
      console.print_text("Calibrating");
      break;
  }
  run_calibration_cycle(board);
}

PresenceOutcome ensure_instrument_started(console::Console& console, const BoardProfile& profile,
                                          Instrument& instrument, int highest_channel) {
  while (true) {
    if (profile.clears_screen_for_address_dialogue) console.clear_screen();
    console.print_text("Starting " + instrument.description() + " . . .", Ending::line_end);
    const std::optional<std::string> refusal = start_instrument(instrument, highest_channel);
    // A started instrument has no address dialogue, so no continue key is reported.
    if (!refusal) return {.board_found = true, .continue_key = std::nullopt};
    if (!retry_after_not_started(console, *refusal)) return {.board_found = false, .continue_key = std::nullopt};
  }
}

PresenceOutcome ensure_board_present(console::Console& console, Board& board) {
  if (test_board_presence(console, board)) return {.board_found = true, .continue_key = std::nullopt};
  if (!retry_after_not_found(console, board)) return {.board_found = false, .continue_key = std::nullopt};
  // After Esc the new entry runs in enter_base_address's own loop, which retests and handles any
  // further failures.
  return enter_base_address(console, board);
}

}  // namespace board
