/*
 * Tests the parser that turns the simulated board's comma-separated key=value text into a
 * SimWiring. The checks cover the defaults an empty text gives, each key and signal shape it
 * reads, and each malformed item it rejects by throwing a UsageError that quotes the item.
 */
#include <gtest/gtest.h>

#include <string>

#include "host/sim/sim_wiring.h"
#include "host/usage_error.h"

namespace {

using host::parse_sim_wiring;
using host::Signal;
using host::SimWiring;

// An empty text sets nothing, so every field keeps its default: base 560, a 3.58 MHz clock, a flat
// zero channel 0, no added noise, the digital input held low, busy not stuck and no trace file.
TEST(SimWiring, EmptyTextGivesTheDefaultBoard) {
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

// A channel's fields after its shape are colon-separated and positional, so ch1=noise:0.25 gives
// amplitude 0.25 and leaves the offset at 0.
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
  // The fields a shape takes differ. Noise skips frequency, so noise:0.1:3 is amplitude 0.1,
  // frequency 0 and offset 3, while triangle:0.5:2:2.5 is amplitude 0.5, frequency 2 and offset
  // 2.5.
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
  // A clock value takes a k or M multiplier, so 895k is 895000 Hz. A lowercase m is rejected.
  EXPECT_DOUBLE_EQ(parse_sim_wiring("clock=895k").clock_hz, 895e3);
  EXPECT_DOUBLE_EQ(parse_sim_wiring("clock=3.58M").clock_hz, 3.58e6);
  EXPECT_EQ(parse_sim_wiring("din=1").digital_input, SimWiring::DigitalInput::high);
  // Items are read left to right, and a repeated key keeps its last value.
  EXPECT_EQ(parse_sim_wiring("din=1,din=0").digital_input, SimWiring::DigitalInput::low);
}

TEST(SimWiring, BadItemsAreNamed) {
  // The empty string stands for an empty item between two commas. A missing or extra field, an
  // unknown shape or key, and a non-finite or out-of-range number are each rejected.
  const char* bad[] = {"base=65536", "base=-1",      "base=0x230",       "base=",          "clock=3.58m",
                       "clock=1M",   "ch2=dc:1",     "ch0=dc",           "ch0=dc:1:2",     "ch0=sine:1",
                       "ch0=sine:1:-2", "ch0=noise:-1", "ch0=saw:1:1",    "ch0=dc:nan",     "ch0=dc:1e999",
                       "noise=-1",   "noise=x",      "din=2",            "din=toggle:0",   "din=toggle:",
                       "busy=yes",   "trace=",       "speed=1",          "base",           ""};
  for (const char* item : bad) {
    SCOPED_TRACE(item);
    // Each bad item sits between two valid items, so the rejection must come from the item itself,
    // wherever it stands in the text.
    std::string text = std::string("clock=224k,") + item + ",base=560";
    try {
      parse_sim_wiring(text);
      ADD_FAILURE() << "accepted";
    } catch (const host::UsageError& error) {
      // The message must name the offending item in double quotes, e.g. "base=-1".
      EXPECT_NE(std::string(error.what()).find('"' + std::string(item) + '"'), std::string::npos) << error.what();
    }
  }
}

}  // namespace
