/*
 * Tests board calibration for both programs. The cases cover the clock class and settle time for a
 * measured duration, the control words and latch writes of the two calibration phases, and where
 * each program shows its message. They also cover timing across midnight and a busy bit that never
 * clears. The fixture's wiring string sets the simulated board's clock speed.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/calibration.h"
#include "board/dialogues.h"
#include "console/fault.h"
#include "tests/board_fixture.h"

namespace {

using board::ClockClass;
using testing_support::Program;
using testing_support::BoardFixture;

TEST(ClockClass, BoundsBelongWhereTheTableSays) {
  struct Case {
    float seconds;
    ClockClass clock;
    const char* text;
    float settle;
  };
  // The cases bound the classes: 5 s and up is 224 KHz, above 1.5 s and below 5 s is 895 KHz, and
  // 1.5 s or less, negatives included, is 3.58 MHz. The 1.5000001 case shows the lower bound is
  // exclusive.
  const Case cases[] = {
      {12.0f, ClockClass::khz224, "224 KHz", 2.3f},   {5.0f, ClockClass::khz224, "224 KHz", 2.3f},
      {4.99f, ClockClass::khz895, "895 KHz", 0.57f},  {1.6f, ClockClass::khz895, "895 KHz", 0.57f},
      {1.5000001f, ClockClass::khz895, "895 KHz", 0.57f}, {1.5f, ClockClass::mhz358, "3.58 MHz", 0.15f},
      {0.0f, ClockClass::mhz358, "3.58 MHz", 0.15f},  {-86399.0f, ClockClass::mhz358, "3.58 MHz", 0.15f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seconds);
    EXPECT_EQ(board::clock_class(c.seconds), c.clock);
    EXPECT_EQ(board::clock_class_text(c.clock), c.text);
    EXPECT_EQ(board::settle_time(c.clock), c.settle);
  }
}

struct ClockCase {
  const char* wiring;
  ClockClass clock;
};
const ClockCase clock_cases[] = {
    {"clock=3.58M", ClockClass::mhz358},
    {"clock=895k", ClockClass::khz895},
    {"clock=224k", ClockClass::khz224},
};

TEST(Calibration, TheSimulatedClocksFallIntoTheirClasses) {
  for (Program program : {Program::meter, Program::chart_recorder}) {
    for (const ClockCase& c : clock_cases) {
      SCOPED_TRACE(c.wiring);
      BoardFixture f(c.wiring, program);
      board::calibrate_board(f.console, f.board);
      EXPECT_EQ(board::clock_class(f.board.variables.calibration_time), c.clock) << f.board.variables.calibration_time;
      // The stored duration must match the fixture's elapsed time within 20 ms. Only the chart
      // recorder keeps a settle time; the meter leaves it 0.
      EXPECT_NEAR(f.board.variables.calibration_time, f.seconds(), 0.02);
      float settle = program == Program::chart_recorder ? board::settle_time(c.clock) : 0.0f;
      EXPECT_EQ(f.board.variables.settle_time, settle);
    }
  }
}

TEST(Calibration, TheTwoPhasesAreWrittenThenTheProgramsControlWord) {
  struct Case {
    Program program;
    std::int16_t mode, channel, output;
    std::vector<std::uint8_t> words;
  };
  // Each phase writes mode+48, mode+112, mode+48, then mode+32, mode+96, mode+32. The closing word
  // fits mode+16×channel+output for the meter and mode+16×channel for the chart recorder, which
  // leaves the output code out.
  const Case cases[] = {
      {Program::meter, 0, 1, 5, {48, 112, 48, 32, 96, 32, 16 + 5}},
      {Program::meter, 128, 0, 15, {176, 240, 176, 160, 224, 160, 128 + 15}},
      {Program::chart_recorder, 128, 1, 3, {176, 240, 176, 160, 224, 160, 128 + 16}},
  };
  for (const Case& c : cases) {
    BoardFixture f("", c.program);
    f.board.variables.input_mode = c.mode;
    f.board.variables.channel = c.channel;
    f.board.variables.digital_output_code = c.output;
    board::calibrate_board(f.console, f.board);
    std::vector<std::uint8_t> words;
    std::string latches;
    for (const auto& access : f.ports.writes()) {
      if (access.port == 560) {
        words.push_back(access.value);
        latches += 'w';
      } else {
        // Latch writes show as their digit and any other port as '?'. The expected string pins the
        // order: latch high, three words, latch low, the same again, then the final word.
        latches += access.port == 561 ? static_cast<char>('0' + access.value) : '?';
      }
    }
    EXPECT_EQ(words, c.words);
    EXPECT_EQ(latches, "1www01www0w");
  }
}

TEST(Calibration, TheMeterOverwritesItsMessageTheChartRecorderPutsItLow) {
  BoardFixture meter("", Program::meter);
  // From row 7, column 12 the meter prints "Calibrating" in place and returns the cursor to column
  // 1 of the same row.
  meter.console.locate(7, 12);
  board::calibrate_board(meter.console, meter.board);
  EXPECT_EQ(meter.row(7), "           Calibrating");
  EXPECT_EQ(meter.console.cursor_row(), 7);
  EXPECT_EQ(meter.console.cursor_column(), 1);

  BoardFixture chart("", Program::chart_recorder);
  board::calibrate_board(chart.console, chart.board);
  // The chart recorder puts the message on row 25, starting at column 30.
  EXPECT_EQ(chart.row(25), std::string(29, ' ') + "Calibrating");
}

TEST(Calibration, ACalibrationAcrossMidnightMeasuresItsTrueDuration) {
  // The run starts one second before midnight, yet the measured time must still be about 3 s,
  // keeping the 895 KHz settle time.
  BoardFixture f("clock=895k", Program::chart_recorder, 86399.0);
  board::calibrate_board(f.console, f.board);
  EXPECT_NEAR(f.board.variables.calibration_time, 3.0, 0.1);
  EXPECT_EQ(f.board.variables.settle_time, 0.57f);
}

TEST(Calibration, APhaseThatNeverEndsIsADeviceFault) {
  BoardFixture f("busy=stuck", Program::meter);
  // The stuck board passes the presence test first, so the fault must come from the calibration
  // phase itself.
  ASSERT_TRUE(board::test_board_presence(f.console, f.board));
  try {
    board::calibrate_board(f.console, f.board);
    ADD_FAILURE() << "the calibration ended";
  } catch (const console::Fault& fault) {
    EXPECT_EQ(fault.message(), console::fault_message::device_io_error);
  }
}

}  // namespace
