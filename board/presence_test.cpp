#include "board/address_entry.h"

#include "board/register_map.h"
#include "console/console.h"

namespace board {

namespace {

constexpr double presence_time_limit = 10.0;
// The last moment of the day at which a full presence test still ends
// before midnight.
constexpr double latest_start = 86390.0;

bool busy(Board& board) { return read_status(board) > register_map::highest_idle_status; }

}  // namespace

bool test_board_presence(Board& board) {
  console::Console& console = board.console;
  if (board.profile.clears_screen_for_address_dialogue) console.clear_screen();
  console.print_text("Testing for presence of A/D board . . .", console::Ending::line_end);
  // Ports that the host refuses are never touched: the board counts as absent.
  if (board.ports.refusal_reason(static_cast<std::uint16_t>(board.variables.base_address))) return false;
  write_control_word(board, register_map::presence_test_word);
  write_latch(board, register_map::latch_set);
  if (!busy(board)) return false;
  write_latch(board, register_map::latch_released);
  // The ten-second window must not span midnight, where the clock starts
  // again from 0.
  while (console.seconds_since_midnight() > latest_start) console.idle_within_operation();
  const double deadline = static_cast<double>(console.seconds_since_midnight()) + presence_time_limit;
  while (true) {
    double now = console.seconds_since_midnight();
    bool still_busy = busy(board);
    if (now >= deadline || !still_busy) break;
    console.idle_within_operation();
  }
  if (busy(board)) return false;
  write_latch(board, register_map::latch_released);
  return !busy(board);
}

}  // namespace board
