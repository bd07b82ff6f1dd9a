#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "board/dialogues.h"
#include "board/calibration.h"
#include "board/registers.h"
#include "chartrec/acquisition.h"
#include "chartrec/elapsed_clock.h"
#include "chartrec/recorder.h"
#include "chartrec/recording_start.h"
#include "console/fault.h"
#include "tests/board_fixture.h"

namespace {

using testing_support::Program;
using console::KeyEvent;
using testing_support::BoardFixture;

// The idle step at which the request to end arrives, as a termination
// signal does, in the middle of the wait.
constexpr int request_at_step = 3;

// Every wait of the programs ends on a request to end, at the first idle
// step after it, as a break does.
TEST(EndRequest, EndsEveryWaitAsABreak) {
  struct Case {
    const char* wait;
    const char* wiring;
    Program program;
    std::function<void(BoardFixture&)> prepare;
    std::function<void(BoardFixture&)> run;
  };
  const auto nothing = [](BoardFixture&) {};
  const Case cases[] = {
      {"presence test", "base=768", Program::meter, nothing,
       [](BoardFixture& f) { board::test_board_presence(f.console, f.board); }},
      {"calibration", "clock=224k", Program::chart_recorder, nothing,
       [](BoardFixture& f) { board::calibrate_board(f.console, f.board); }},
      {"busy wait", "busy=stuck", Program::meter,
       [](BoardFixture& f) {
         ASSERT_TRUE(board::test_board_presence(f.console, f.board));
         board::write_latch(f.board, 1);
         board::write_latch(f.board, 0);
       },
       [](BoardFixture& f) { board::wait_while_busy(f.board); }},
      {"settle wait after a calibration", "", Program::chart_recorder, nothing,
       [](BoardFixture& f) {
         chartrec::Recorder r{f.console, f.ports, events::no_listener()};
         r.board.variables.settle_time = 2.3f;
         chartrec::settle_after_calibration(r);
       }},
      {"key wait", "", Program::meter, nothing, [](BoardFixture& f) { f.console.wait_key(); }},
      {"prompt", "", Program::chart_recorder, nothing,
       [](BoardFixture& f) { f.console.input_line("or just enter for no file ", true); }},
      {"pause", "", Program::chart_recorder,
       [](BoardFixture& f) { f.host.type(KeyEvent{KeyEvent::Kind::ctrl_numlock, 0}); },
       [](BoardFixture& f) { f.console.poll_key(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.wait);
    BoardFixture f(c.wiring, c.program);
    c.prepare(f);
    const int steps_before = f.host.idle_steps;
    f.host.request_end(request_at_step);
    EXPECT_THROW(c.run(f), console::UserBreak);
    EXPECT_EQ(f.host.idle_steps - steps_before, request_at_step);
  }
}

// The fault report's own waits end too, without a second report.
TEST(EndRequest, EndsTheFaultReportsPause) {
  BoardFixture f("");
  f.host.pause_at_exit = true;
  f.host.request_end(request_at_step);
  EXPECT_NO_THROW(f.console.report_fault("Overflow"));
  EXPECT_LE(f.host.idle_steps, request_at_step);
}

// A request that arrives while a scan's record is being written waits for
// the record's line end; without a data file the scan is cut at once.
TEST(EndRequest, ARecordBeingWrittenIsFinishedFirst) {
  for (bool with_file : {true, false}) {
    SCOPED_TRACE(with_file ? "data file" : "no data file");
    BoardFixture f("", Program::chart_recorder);
    chartrec::Recorder r{f.console, f.ports, events::no_listener()};
    ASSERT_TRUE(f.console.set_screen_mode(console::ScreenMode::chart));
    r.two_channel_mode = true;
    r.board.variables.settle_time = 0.57f;
    r.elapsed_clock.restart(f.console);
    r.elapsed_clock.take_origin(f.console);
    r.elapsed_clock.start_settling(f.console, r.board.variables.settle_time);
    if (with_file) {
      r.data_file.open("data.txt");
      r.data_file.write_elapsed(r.elapsed_clock.seconds());
    }
    f.host.request_end(request_at_step);
    if (!with_file) {
      EXPECT_THROW(chartrec::take_scan(r), console::UserBreak);
      continue;
    }
    EXPECT_NO_THROW(chartrec::take_scan(r));
    const std::string record = f.files.contents("data.txt");
    EXPECT_EQ(record.size(), 9u + 2 * 10 + 2) << record;
    EXPECT_TRUE(record.ends_with("\r\n")) << record;
    EXPECT_THROW(f.console.idle(), console::UserBreak);
  }
}

}  // namespace
