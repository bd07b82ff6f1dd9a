/*
 * Tests SimBoard, a simulated converter board built from parse_sim_wiring text and timed by a
 * VirtualClock. Its four ports from the base give data, status, control and latch; setting the
 * latch freezes the data and raises the busy bit, and releasing it starts a conversion whose time
 * follows the configured clock. The fixture performs reads as the programs do and measures busy
 * time in virtual seconds, since each port access advances the clock. Further tests cover range
 * and channel selection, clamping, noise, the digital input, calibration sequences, a stuck busy
 * bit and the access trace.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "board/register_map.h"
#include "platform/sim/sim_board.h"
#include "platform/sim/sim_wiring.h"
#include "platform/clocks/virtual_clock.h"

namespace {

using platform::SimBoard;
namespace map = board::register_map;

// The default base, matching an empty wiring.
constexpr std::uint16_t base = 560;

struct SimFixture {
  // The clock member is declared before the board, so it is constructed before the board receives
  // it.
  explicit SimFixture(const std::string& wiring) : board(platform::parse_sim_wiring(wiring), clock) {}

  std::uint8_t status() { return board.read_port(base + map::status); }
  void control(std::uint8_t word) { board.write_port(base + map::control, word); }
  void latch(std::uint8_t state) { board.write_port(base + map::latch, state); }
  // A latched read of the data ports, as the programs do it.
  std::uint32_t latched_reading() {
    latch(map::latch_set);
    // The data bits from the high port, then the middle and low bytes, assemble a 20-bit code;
    // midscale 524288 has 8 in the high nibble and zero below.
    std::uint32_t high = board.read_port(base + map::data_high) & map::data_high_bits;
    std::uint32_t middle = board.read_port(base + map::data_middle);
    std::uint32_t low = board.read_port(base + map::data_low);
    latch(map::latch_released);
    return (high << map::high_nibble_shift) + (middle << map::middle_byte_shift) + low;
  }
  std::uint32_t fresh_reading() {
    // Each status read advances the virtual clock, so this spin ends once the conversion time has
    // passed.
    while (status() > map::highest_idle_status) {
    }
    return latched_reading();
  }
  // Seconds from the latch's release until the busy bit reads clear.
  double busy_time_after_release() {
    latch(map::latch_released);
    double released = clock.seconds_since_start();
    while (status() > map::highest_idle_status) {
    }
    return clock.seconds_since_start() - released;
  }

  // Advances virtual time without any port access.
  void advance(double seconds) { clock.wait_until(clock.seconds_since_start() + seconds); }

  platform::VirtualClock clock;
  SimBoard board;
};

TEST(SimBoard, OnlyItsFourPortsAnswerAndEveryAccessTakesAMicrosecond) {
  SimFixture sim("base=768");
  EXPECT_EQ(sim.board.read_port(767), 0xFF);
  EXPECT_EQ(sim.board.read_port(772), 0xFF);
  EXPECT_EQ(sim.board.read_port(560 + 3), 0xFF);
  EXPECT_EQ(sim.board.read_port(768 + 3), 0x00);
  sim.board.write_port(560 + 1, 1);
  EXPECT_EQ(sim.board.read_port(768 + 3), 0x00) << "a latch at another address reached the board";
  // Six accesses were made, at one microsecond each.
  EXPECT_EQ(sim.clock.seconds_since_start(), 6e-6);
}

TEST(SimBoard, PortsAboveTheTopOfPortSpaceWrapToZero) {
  SimFixture sim("base=65534");
  sim.board.write_port(0, 1);  // base + 2 wraps to 0 and is never written; base + 3 is port 1
  EXPECT_EQ(sim.board.read_port(1), 0x00);
  // Port 65535 is base + 1, the latch, so the status at port 1 shows busy.
  sim.board.write_port(65535, 1);
  EXPECT_EQ(sim.board.read_port(1), 0x80);
}

TEST(SimBoard, LatchFreezesTheDataAndReportsBusyAtOnce) {
  SimFixture sim("ch0=sine:4:1000");
  // With 128 the range is -5 to 5 V; with 0 it is 0 to 5 V, as the code cases show.
  sim.control(128);
  EXPECT_EQ(sim.status(), 0x00);
  sim.latch(1);
  EXPECT_EQ(sim.status(), 0x80);
  std::uint8_t low = sim.board.read_port(base);
  std::uint8_t middle = sim.board.read_port(base + 1);
  // The data ports keep the latched value 0.3 ms later even though the sine moves.
  sim.advance(0.0003);
  EXPECT_EQ(sim.board.read_port(base), low);
  EXPECT_EQ(sim.board.read_port(base + 1), middle);
  EXPECT_EQ(sim.status(), 0x80) << "busy must hold while the latch is set";
}

TEST(SimBoard, BusyClearsWithinOneConversionOfTheRelease) {
  for (const char* clock : {"3.58M", "895k", "224k"}) {
    SCOPED_TRACE(clock);
    SimFixture sim(std::string("clock=") + clock);
    // Conversion time in seconds is the cycle count divided by the clock rate.
    double conversion = SimBoard::conversion_cycles / platform::parse_sim_wiring(std::string("clock=") + clock).clock_hz;
    sim.control(128);
    sim.latch(1);
    EXPECT_GT(sim.status(), 127);
    double busy = sim.busy_time_after_release();
    EXPECT_GT(busy, 0.0);
    // The 2 microseconds allow for the accesses made while timing.
    EXPECT_LE(busy, conversion + 2e-6);
    sim.latch(0);  // a second release starts nothing
    EXPECT_LE(sim.status(), 127);
  }
}

TEST(SimBoard, CodesFollowTheRangeAndAreClamped) {
  struct Case {
    const char* signal;
    std::uint8_t control;
    std::uint32_t code;
  };
  const Case cases[] = {
      {"dc:0", 128, 524288},  {"dc:-5", 128, 0},      {"dc:2.5", 128, 786432}, {"dc:4.99998", 128, 1048574},
      {"dc:5", 128, 1048575}, {"dc:-7", 128, 0},      {"dc:0", 0, 0},          {"dc:2.5", 0, 524288},
      {"dc:-1", 0, 0},        {"dc:9", 0, 1048575},   {"dc:1e290", 128, 1048575}, {"dc:-1e290", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.signal) + " control " + std::to_string(c.control));
    SimFixture sim(std::string("ch0=") + c.signal);
    sim.control(c.control);
    EXPECT_EQ(sim.fresh_reading(), c.code);
  }
}

TEST(SimBoard, ControlWordBitFourSelectsTheChannel) {
  SimFixture sim("ch0=dc:-2.5,ch1=dc:2.5");
  sim.control(128);
  // -2.5 V on channel 0 gives 2.5 / 10 * 1048576 = 262144.
  EXPECT_EQ(sim.fresh_reading(), 262144u);
  // Adding 16 selects channel 1; the low four bits set as well do not change the reading.
  sim.control(128 + 16 + 15);
  EXPECT_EQ(sim.fresh_reading(), 786432u);
}

TEST(SimBoard, UpperHalfOfTheHighDataPortIsNotPartOfTheReading) {
  SimFixture sim("ch0=dc:0");
  sim.control(128);
  sim.latch(1);
  // The upper nibble reads as ones; 0xF8 holds midscale's 8 below it.
  EXPECT_EQ(sim.board.read_port(base + 2), 0xF8);
}

TEST(SimBoard, SignalsAreSampledWhenTheirConversionFinishes) {
  SimFixture sim("ch0=square:1:10");
  sim.control(128);
  std::uint32_t high_half = sim.fresh_reading();
  sim.advance(0.06);
  std::uint32_t low_half = sim.fresh_reading();
  // 1 V over a 10 V span is 104857.6 counts; 0.06 s is past the 0.05 s half period of the 10 Hz
  // square.
  EXPECT_NEAR(high_half, 524288 + 104858, 1);
  EXPECT_NEAR(low_half, 524288 - 104858, 1);
}

std::vector<std::uint32_t> readings(const std::string& wiring, int count) {
  SimFixture sim(wiring);
  sim.control(128);
  std::vector<std::uint32_t> result;
  for (int i = 0; i < count; ++i) result.push_back(sim.fresh_reading());
  return result;
}

TEST(SimBoard, ConversionNoiseIsRepeatableAndHasItsRms) {
  std::vector<std::uint32_t> first = readings("noise=50", 2000);
  // The same wiring yields the same sequence of noisy codes.
  EXPECT_EQ(first, readings("noise=50", 2000));
  double sum = 0.0, squares = 0.0;
  for (std::uint32_t code : first) {
    double deviation = static_cast<double>(code) - 524288.0;
    sum += deviation;
    squares += deviation * deviation;
  }
  EXPECT_NEAR(sum / 2000.0, 0.0, 5.0);
  EXPECT_NEAR(std::sqrt(squares / 2000.0), 50.0, 5.0);
}

TEST(SimBoard, StatusBitFourIsTheDigitalInput) {
  // Bit 4 (0x10) follows the input; toggle:0.5 flips it every half second.
  EXPECT_EQ(SimFixture("din=0").status(), 0x00);
  EXPECT_EQ(SimFixture("din=1").status(), 0x10);
  SimFixture sim("din=toggle:0.5");
  EXPECT_EQ(sim.status(), 0x00);
  sim.advance(0.5);
  EXPECT_EQ(sim.status(), 0x10);
  sim.advance(0.5);
  EXPECT_EQ(sim.status(), 0x00);
}

// One calibration phase as the programs start it: latch, words with bit 5
// and bit 6 raised and lowered, release.
double phase_time(SimFixture& sim, std::uint8_t mode, std::uint8_t first, std::uint8_t raised) {
  // The raised word is the first plus 64, bit 6; the release after the sequence times the phase.
  sim.latch(1);
  sim.control(mode + first);
  sim.control(mode + raised);
  sim.control(mode + first);
  return sim.busy_time_after_release();
}

TEST(SimBoard, CalibrationPhasesFollowTheClock) {
  for (const char* clock : {"3.58M", "895k", "224k"}) {
    SCOPED_TRACE(clock);
    SimFixture sim(std::string("clock=") + clock);
    double phase = SimBoard::calibration_phase_cycles / platform::parse_sim_wiring(std::string("clock=") + clock).clock_hz;
    EXPECT_NEAR(phase_time(sim, 128, 48, 112), phase, 0.001);
    EXPECT_NEAR(phase_time(sim, 0, 32, 96), phase, 0.001);
  }
}

TEST(SimBoard, OnlyTheWholeCalibrationSequenceStartsAPhase) {
  SimFixture sim("clock=224k");
  double conversion = SimBoard::conversion_cycles / 224e3;
  // Without bit 6 ever raised, the release only starts a normal conversion.
  EXPECT_LE(phase_time(sim, 128, 48, 48), conversion) << "bit 6 never raised";
  sim.latch(1);
  sim.control(128 + 48);
  sim.control(128 + 112);
  EXPECT_LE(sim.busy_time_after_release(), conversion) << "bit 6 never lowered";
  // Words written while the latch is released do not count toward the next sequence.
  sim.control(128 + 112);
  sim.control(128 + 48);
  EXPECT_LE(phase_time(sim, 128, 0, 0), conversion) << "words written before the latch count for nothing";
}

TEST(SimBoard, StuckBusyNeverClearsAfterThePresenceTest) {
  SimFixture sim("busy=stuck");
  EXPECT_EQ(sim.status(), 0x00);
  sim.control(128);
  sim.latch(1);
  // The first conversion after a latch is answered as usual.
  EXPECT_LE(sim.busy_time_after_release(), platform::SimBoard::conversion_cycles / 3.58e6 + 1e-6)
      << "the presence test's latch is answered";
  sim.latch(1);
  sim.latch(0);
  for (int i = 0; i < 3000; ++i) ASSERT_EQ(sim.status(), 0x80);
  // Three thousand polls pass more than 10 virtual seconds, so each poll of a stuck board advances
  // the clock by more than one microsecond.
  EXPECT_GT(sim.clock.seconds_since_start(), 10.0) << "a poll on a stuck board should let time pass";
}

TEST(SimBoard, TraceHasOneLinePerAccess) {
  std::string path = ::testing::TempDir() + "sim_board_trace.txt";
  {
    SimFixture sim("ch0=dc:0,trace=" + path);
    sim.control(128);
    sim.latch(1);
    sim.board.read_port(base + 3);
    sim.board.read_port(base + 2);
    sim.board.read_port(999);
  }
  std::ifstream trace(path);
  std::stringstream text;
  text << trace.rdbuf();
  // Each line gives the virtual seconds, the direction, the port and the value; the read from 999
  // lies outside the board and gets 255.
  EXPECT_EQ(text.str(),
            "0.000001 out 560 128\n"
            "0.000002 out 561 1\n"
            "0.000003 in 563 128\n"
            "0.000004 in 562 248\n"
            "0.000005 in 999 255\n");
  std::remove(path.c_str());
}

}  // namespace
