#include "board/presence_test.h"

#include "board/register_map.h"
#include "console/types.h"

namespace board {

namespace {

constexpr double presence_time_limit = 10.0;
// A test that starts this late or later would still be running at midnight.
constexpr double first_late_start = console::seconds_per_day - presence_time_limit;

bool busy(Board& board) { return read_status(board) > register_map::highest_idle_status; }

}  // namespace

bool board_answers_at_base_address(Board& board) {
  console::OperationTiming& timing = board.timing;
  if (board.ports.refusal_reason(static_cast<std::uint16_t>(board.variables.base_address))) return false;
  write_control_word(board, register_map::presence_test_word);
  write_latch(board, register_map::latch_set);
  if (!busy(board)) return false;
  write_latch(board, register_map::latch_released);
  // The ten-second window must not span midnight, where the clock starts
  // again from 0: its end would be a time of day the clock never shows.
  while (timing.seconds_since_midnight() >= first_late_start) timing.idle_within_operation();
  const float start = timing.seconds_since_midnight();
  while (true) {
    const float now = timing.seconds_since_midnight();
    const bool still_busy = busy(board);
    if (seconds_since(start, now) >= presence_time_limit || !still_busy) break;
    timing.idle_within_operation();
  }
  if (busy(board)) return false;
  write_latch(board, register_map::latch_released);
  return !busy(board);
}

}  // namespace board
