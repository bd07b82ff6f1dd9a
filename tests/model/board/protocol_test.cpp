/*
 * Checks that the presence and calibration port protocols leave the screen blank. They must also
 * make the same port accesses and store the same calibration time as the dialogues that display
 * them, in both programs. Each run uses its own fresh fixture, and the two are compared
 * afterwards.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "board/calibration.h"
#include "board/dialogues.h"
#include "board/presence_test.h"
#include "tests/board_fixture.h"

namespace {

using testing_support::BoardFixture;
using testing_support::Program;

// Blank means all 25 rows empty and the cursor still at row 1, column 1.
bool screen_is_blank(const BoardFixture& f) {
  for (int row = 1; row <= 25; ++row) {
    if (!f.row(row).empty()) return false;
  }
  return f.console.cursor_row() == 1 && f.console.cursor_column() == 1;
}

// The port protocols print nothing and talk to the board exactly as the
// dialogues that show them do.
TEST(BoardProtocol, ProtocolsLeaveTheScreenAloneAndMatchTheirDialogues) {
  struct Case {
    const char* name;
    std::function<void(board::Board&)> protocol;
    std::function<void(console::Console&, board::Board&)> dialogue;
  };
  const Case cases[] = {
      {"presence", [](board::Board& b) { board::board_answers_at_base_address(b); },
       [](console::Console& c, board::Board& b) { board::test_board_presence(c, b); }},
      {"calibration", board::run_calibration_cycle, board::calibrate_board},
  };
  for (const Case& c : cases) {
    for (Program program : {Program::meter, Program::chart_recorder}) {
      SCOPED_TRACE(c.name);
      BoardFixture bare("clock=895k", program);
      c.protocol(bare.board);
      EXPECT_TRUE(screen_is_blank(bare));
      BoardFixture shown("clock=895k", program);
      c.dialogue(shown.console, shown.board);
      EXPECT_FALSE(screen_is_blank(shown));
      // Both fixtures share wiring and program, so any difference in the logged accesses would
      // come from the dialogue.
      EXPECT_EQ(bare.ports.log, shown.ports.log);
      EXPECT_EQ(bare.board.variables.calibration_time, shown.board.variables.calibration_time);
    }
  }
}

}  // namespace
