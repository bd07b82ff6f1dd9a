#pragma once

#include "board/registers.h"

namespace board {

// The presence protocol at the base address: the board must raise its busy
// bit when latched and drop it within ten seconds of release. Ports that the
// host refuses are never touched: the board counts as absent.
bool board_answers_at_base_address(Board& board);

}  // namespace board
