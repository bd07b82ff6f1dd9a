/*
 * Tests parse_sim_wiring, which reads comma-separated key=value items into a SimWiring: base port,
 * conversion clock, a signal per channel as kind:fields, noise in counts, digital input, stuck
 * busy and trace file. Empty text gives the defaults, a later item overrides an earlier one, and a
 * bad item throws console::UsageError whose one-line message quotes the item and gives the reason.
 * The last test shows very large finite levels and frequencies are still accepted.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/sim/sim_wiring.h"
#include "console/usage_error.h"

namespace {

using platform::parse_sim_wiring;
using platform::Signal;
using platform::SimWiring;

TEST(SimWiring, EmptyTextGivesTheDefaultBoard) {
  // Empty text leaves every field at its default: base 560, a 3.58 MHz clock, 0 V dc signals, no
  // noise, low input, normal busy, no trace.
  SimWiring wiring = parse_sim_wiring("");
  EXPECT_EQ(wiring.base, 560);
  EXPECT_DOUBLE_EQ(wiring.clock_hz, 3.58e6);
  EXPECT_EQ(wiring.channel[0].shape, Signal::Shape::dc);
  EXPECT_EQ(wiring.channel[0].amplitude, 0.0);
  EXPECT_EQ(wiring.noise_counts, 0.0);
  EXPECT_EQ(wiring.digital_input, SimWiring::DigitalInput::low);
  EXPECT_FALSE(wiring.busy_stuck);
  EXPECT_TRUE(wiring.trace_file.empty());
}

TEST(SimWiring, EveryKeyIsRead) {
  SimWiring wiring = parse_sim_wiring(
      "base=768,clock=224k,ch0=sine:2:0.5:-1,ch1=noise:0.25,noise=3.5,din=toggle:2,busy=stuck,trace=/tmp/t.txt");
  EXPECT_EQ(wiring.base, 768);
  EXPECT_DOUBLE_EQ(wiring.clock_hz, 224e3);
  EXPECT_EQ(wiring.channel[0].shape, Signal::Shape::sine);
  EXPECT_EQ(wiring.channel[0].amplitude, 2.0);
  EXPECT_EQ(wiring.channel[0].frequency, 0.5);
  EXPECT_EQ(wiring.channel[0].offset, -1.0);
  EXPECT_EQ(wiring.channel[1].shape, Signal::Shape::noise);
  EXPECT_EQ(wiring.channel[1].amplitude, 0.25);
  // A noise signal given without an offset gets 0.
  EXPECT_EQ(wiring.channel[1].offset, 0.0);
  EXPECT_EQ(wiring.noise_counts, 3.5);
  EXPECT_EQ(wiring.digital_input, SimWiring::DigitalInput::toggle);
  EXPECT_EQ(wiring.toggle_seconds, 2.0);
  EXPECT_TRUE(wiring.busy_stuck);
  EXPECT_EQ(wiring.trace_file, "/tmp/t.txt");
}

TEST(SimWiring, SignalShapesAndClocks) {
  struct Case {
    const char* text;
    Signal::Shape shape;
    double amplitude, frequency, offset;
  };
  const Case cases[] = {
      {"ch1=dc:-4.5", Signal::Shape::dc, -4.5, 0, 0},
      {"ch1=square:1:10", Signal::Shape::square, 1, 10, 0},
      {"ch1=triangle:0.5:2:2.5", Signal::Shape::triangle, 0.5, 2, 2.5},
      {"ch1=noise:0.1:3", Signal::Shape::noise, 0.1, 0, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Signal s = parse_sim_wiring(c.text).channel[1];
    EXPECT_EQ(s.shape, c.shape);
    EXPECT_EQ(s.amplitude, c.amplitude);
    EXPECT_EQ(s.frequency, c.frequency);
    EXPECT_EQ(s.offset, c.offset);
  }
  EXPECT_DOUBLE_EQ(parse_sim_wiring("clock=895k").clock_hz, 895e3);
  EXPECT_DOUBLE_EQ(parse_sim_wiring("clock=3.58M").clock_hz, 3.58e6);
  EXPECT_EQ(parse_sim_wiring("din=1").digital_input, SimWiring::DigitalInput::high);
  // For a repeated key the later item wins.
  EXPECT_EQ(parse_sim_wiring("din=1,din=0").digital_input, SimWiring::DigitalInput::low);
}

// Each refusal names the item and says what is wrong with it, on one line.
TEST(SimWiring, BadItemsAreNamedWithTheReason) {
  struct Case {
    const char* item;
    const char* reason;
  };
  const Case cases[] = {
      {"base=65536", "not a port number"},
      {"base=-1", "not a port number"},
      {"base=0x230", "not a port number"},
      {"base=", "not a port number"},
      {"clock=3.58m", "not a conversion clock"},
      {"clock=1M", "not a conversion clock"},
      {"ch2=dc:1", "unknown key \"ch2\""},
      {"speed=1", "unknown key \"speed\""},
      {"base", "expected key=value"},
      {"", "expected key=value"},
      {"ch0=dc", "missing field (dc:V)"},
      {"ch0=sine:1", "missing field (sine:AMP:HZ[:OFFSET])"},
      {"ch0=dc:1:2", "too many fields (dc:V)"},
      {"ch0=noise:1:2:3", "too many fields (noise:RMS[:OFFSET])"},
      {"ch0=saw:1:1", "unknown signal kind \"saw\""},
      {"ch0=", "unknown signal kind \"\""},
      {"ch0=sine:1:-2", "\"-2\" is negative"},
      {"ch0=noise:-1", "\"-1\" is negative"},
      {"ch0=dc:nan", "\"nan\" is not a finite number"},
      {"ch0=dc:1e999", "\"1e999\" is not a finite number"},
      {"ch0=dc:1V", "\"1V\" is not a number"},
      {"ch0=dc:1e308", "level is too large"},
      {"ch1=noise:1e307", "level is too large"},
      {"ch0=square:1:1:-1e308", "level is too large"},
      {"ch0=sine:1:1e308", "frequency is too large"},
      {"noise=1e308", "noise is too large"},
      {"noise=-1", "\"-1\" is negative"},
      {"noise=x", "\"x\" is not a number"},
      {"din=2", "not 0, 1 or toggle:SECONDS"},
      {"din=toggle:0", "not a positive number of seconds"},
      {"din=toggle:", "is not a number"},
      {"busy=yes", "neither normal nor stuck"},
      {"trace=", "missing file name"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    // The bad item sits between two valid ones, so the message must name it and not its
    // neighbours.
    std::string text = std::string("clock=224k,") + c.item + ",base=560";
    try {
      parse_sim_wiring(text);
      ADD_FAILURE() << "accepted";
    } catch (const console::UsageError& error) {
      const std::string message = error.what();
      // The item appears in double quotes followed by a colon and a space.
      EXPECT_NE(message.find('"' + std::string(c.item) + "\": "), std::string::npos) << message;
      EXPECT_NE(message.find(c.reason), std::string::npos) << message;
      EXPECT_EQ(message.find('\n'), std::string::npos) << message;
    }
  }
}

// Levels, noise and frequencies far beyond any board are still taken while
// the board's arithmetic on them stays finite.
TEST(SimWiring, LargeButFiniteWiringIsTaken) {
  EXPECT_EQ(parse_sim_wiring("ch0=dc:1e290").channel[0].amplitude, 1e290);
  EXPECT_EQ(parse_sim_wiring("ch0=sine:1:1e280").channel[0].frequency, 1e280);
  EXPECT_EQ(parse_sim_wiring("noise=1e300").noise_counts, 1e300);
}

}  // namespace
