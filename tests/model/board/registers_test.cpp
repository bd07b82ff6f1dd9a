/*
 * Tests the register helpers. The cases cover where control words, latch writes and status reads
 * go relative to the base, how a latched 20-bit conversion is read in three bytes, averaging,
 * voltage scaling per input mode and the busy-wait timeout. ScriptedPorts stands in for a board at
 * 560 with readings and statuses the test sets. It is wrapped in recording ports so the exact
 * order of accesses can be compared.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "board/registers.h"
#include "board/dialogues.h"
#include "console/fault.h"
#include "tests/board_fixture.h"

namespace {

using testing_support::Program;
using testing_support::BoardFixture;
using Access = testing_support::RecordingPorts::Access;

// Data ports that give one reading from a list per setting of the latch,
// with the unused upper half of the high port set, and a scripted status.
class ScriptedPorts : public board::PortIo {
 public:
  // Offsets from 560: 0 gives the low byte, 1 the middle byte and 2 the top nibble with 0xF0 set.
  // Offset 3 pops the next scripted status, or 0 once none are left. Any other port, including
  // those below 560, reads 0xFF.
  std::uint8_t read_port(std::uint16_t port) override {
    switch (port - 560) {
      case 0:
        return static_cast<std::uint8_t>(current_ & 0xFF);
      case 1:
        return static_cast<std::uint8_t>((current_ >> 8) & 0xFF);
      case 2:
        return static_cast<std::uint8_t>(0xF0 | (current_ >> 16));
      case 3:
        if (statuses.empty()) return 0;
        {
          std::uint8_t status = statuses.front();
          statuses.erase(statuses.begin());
          return status;
        }
    }
    return 0xFF;
  }
  void write_port(std::uint16_t port, std::uint8_t value) override {
    // Only writing 1 to port 561 loads a reading, taking them in turn and starting over at the end
    // of the list; latches counts these loads.
    if (port == 561 && value == 1) current_ = readings[latches++ % readings.size()];
  }

  // Starts with a single zero reading, so a latch with no readings set still has one to load.
  std::vector<std::uint32_t> readings{0};
  std::vector<std::uint8_t> statuses;
  std::size_t latches = 0;

 private:
  std::uint32_t current_ = 0;
};

struct ScriptedBoard : BoardFixture {
  // recorded is bound to scripted, and members are built in declaration order, so scripted must
  // stay declared first.
  explicit ScriptedBoard(Program program = Program::meter) : BoardFixture("", program), recorded(scripted) {}
  // The returned Board uses the recorded scripted ports but shares the fixture's console and
  // program profile.
  board::Board on_script() { return {recorded, console, board.profile}; }
  ScriptedPorts scripted;
  testing_support::RecordingPorts recorded;
};

TEST(Registers, ControlWordAndLatchGoToTheirPortsAsLowEightBits) {
  struct Case {
    std::int16_t base;
    bool latch;
    std::int16_t value;
    Access expected;
  };
  // Only the low eight bits reach the port: 300 writes 44 and -1 writes 255. With base -1 the
  // control word goes to port 65535, and the latch at base plus one wraps to port 0.
  const Case cases[] = {
      {560, false, 16 * 1 + 128 + 15, {true, 560, 159}},
      {560, false, 300, {true, 560, 44}},
      {560, false, -1, {true, 560, 255}},
      {560, true, 1, {true, 561, 1}},
      {560, true, 0, {true, 561, 0}},
      {-1, false, 128, {true, 65535, 128}},
      {-1, true, 1, {true, 0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "base " << c.base << " value " << c.value);
    BoardFixture f("");
    f.board.variables.base_address = c.base;
    if (c.latch) {
      board::write_latch(f.board, c.value);
    } else {
      board::write_control_word(f.board, c.value);
    }
    EXPECT_EQ(f.ports.log, std::vector<Access>{c.expected});
  }
}

TEST(Registers, StatusComesFromTheFourthPort) {
  BoardFixture f("din=1");
  // "din=1" shows as 0x10 in the status. At 700 nothing answers, and the read returns 0xFF from
  // port 703.
  EXPECT_EQ(board::read_status(f.board), 0x10);
  f.board.variables.base_address = 700;
  EXPECT_EQ(board::read_status(f.board), 0xFF);
  EXPECT_EQ(f.ports.log.back(), (Access{false, 703, 0xFF}));
}

TEST(Registers, TheChartRecorderWaitsForTheBusyBitBeforeItsLatchedRead) {
  ScriptedBoard f(Program::chart_recorder);
  // 0x80 and 0x90 have the busy bit set, so the read waits through both; 0x7F clears it and the
  // latched read follows. The high byte 0xFA loses its upper half, leaving the nibble 0xA.
  f.scripted.statuses = {0x80, 0x90, 0x7F};
  f.scripted.readings = {0xABCDE};
  board::Board b = f.on_script();
  board::Conversion c = board::read_conversion(b);
  EXPECT_EQ(c.high_nibble, 0xA);
  EXPECT_EQ(c.middle, 0xBC);
  EXPECT_EQ(c.low, 0xDE);
  const std::vector<Access> expected{{false, 563, 0x80}, {false, 563, 0x90}, {false, 563, 0x7F}, {true, 561, 1},
                                     {false, 562, 0xFA}, {false, 561, 0xBC},  {false, 560, 0xDE}, {true, 561, 0}};
  EXPECT_EQ(f.recorded.log, expected);
}

TEST(Registers, TheMeterReadsWithoutLookingAtTheBusyBit) {
  ScriptedBoard f(Program::meter);
  f.scripted.statuses = {0x80};
  f.scripted.readings = {0x12345};
  board::Board b = f.on_script();
  board::read_conversion(b);
  // The scripted 0x80 status is never read, because the meter latches straight away.
  const std::vector<Access> expected{
      {true, 561, 1}, {false, 562, 0xF1}, {false, 561, 0x23}, {false, 560, 0x45}, {true, 561, 0}};
  EXPECT_EQ(f.recorded.log, expected);
}

TEST(Registers, AverageSumsTheThreeBytesApartAndDividesEachFirst) {
  struct Case {
    std::vector<std::uint32_t> readings;
    std::int16_t points;
    float mean;
  };
  // The three bytes are summed separately and each sum divided by the count before combining. For
  // {0x0FF, 0x100} over 2, the low bytes give 255/2=127.5 and the middle bytes 1/2=0.5, times 256
  // is 128, so the mean is 255.5.
  const Case cases[] = {
      {{0xABCDE}, 1, 703710.0f},
      {{1048575}, 32767, 1048575.0f},
      {{10, 11, 11}, 3, 10.666667f},
      {{0x0FF, 0x100}, 2, 255.5f},
      {{0, 1048575, 524288, 7}, 4, 393217.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.points);
    ScriptedBoard f;
    f.scripted.readings = c.readings;
    board::Board b = f.on_script();
    EXPECT_EQ(board::average_conversions(b, c.points), c.mean);
    EXPECT_EQ(f.scripted.latches, static_cast<std::size_t>(c.points));
  }
}

TEST(Registers, VoltagesUseTheRangeFactors) {
  struct Case {
    float reading;
    std::int16_t mode;
    float volts;
  };
  // Mode 128 spans -5 V to +5 V over 0 to 1048576, so 262144 gives -2.5 V; mode 1 also gives 0 V
  // at mid-scale. Mode 0 spans 0 to +5 V.
  const Case cases[] = {
      {0.0f, 128, -5.0f},           {524288.0f, 128, 0.0f},        {1048575.0f, 128, 4.9999905f},
      {262144.0f, 128, -2.5f},      {524288.0f, 1, 0.0f},          {0.0f, 0, 0.0f},
      {524288.0f, 0, 2.5000002f},   {1048575.0f, 0, 4.9999957f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.reading << " mode " << c.mode);
    EXPECT_EQ(board::reading_to_voltage(c.reading, c.mode), c.volts);
  }
  // Mid-scale in mode 0 comes out one float step above 2.5, which pins the exact scale factor.
  EXPECT_NE(board::reading_to_voltage(524288.0f, 0), 2.5f);
}

TEST(Registers, ConversionsOnAQuietBoardNeverIdle) {
  BoardFixture f("clock=224k,ch0=dc:1.25", Program::chart_recorder);
  board::write_control_word(f.board, 128);
  float mean = board::average_conversions(f.board, 100);
  // In mode 128, 1.25 V is a quarter of the 5 V half-span above mid-scale: 524288+131072=655360.
  // idle_steps staying 0 shows the host's idle was never called, and the elapsed time is that of
  // 100 conversions at 224 kHz.
  EXPECT_EQ(mean, 655360.0f);
  EXPECT_EQ(f.host.idle_steps, 0);
  EXPECT_NEAR(f.seconds(), 100 * platform::SimBoard::conversion_cycles / 224e3, 0.002);
}

TEST(Registers, ABoardThatStaysBusyEndsTheWaitWithADeviceFault) {
  // One run starts at noon and one at 86385 s, so its wait crosses midnight. Both must fault no
  // sooner than busy_time_limit and within 0.1 s of it.
  for (double start : {12 * 3600.0, 86385.0}) {
    SCOPED_TRACE(start);
    BoardFixture f("busy=stuck", Program::chart_recorder, start);
    ASSERT_TRUE(board::test_board_presence(f.console, f.board));
    board::write_latch(f.board, 1);
    board::write_latch(f.board, 0);
    try {
      board::wait_while_busy(f.board);
      ADD_FAILURE() << "the wait ended";
    } catch (const console::Fault& fault) {
      EXPECT_EQ(fault.message(), console::fault_message::device_io_error);
    }
    EXPECT_GE(f.seconds(), board::busy_time_limit);
    EXPECT_LT(f.seconds(), board::busy_time_limit + 0.1);
  }
}

}  // namespace
