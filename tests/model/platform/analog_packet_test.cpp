/*
 * Checks how the sigrok analog packet reader turns a packet into per-channel samples with a
 * meaning, and how SampleHandoff averages them into readings. The tests are compiled only when
 * MODEL627_WITH_LIBSIGROK is defined. Each test builds a Packet, passes its analog payload to
 * AnalogPacketReader::read and collects what the callback is handed, one call per channel. The
 * last test feeds those samples through measure and give before calling take.
 */
#include <gtest/gtest.h>

#ifdef MODEL627_WITH_LIBSIGROK

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "platform/sigrok/analog_packet.h"
#include "platform/sigrok/sample_handoff.h"
#include "tests/sigrok_packet.h"

namespace {

using testing_support::Packet;
using quantities::ChannelMeaning;
using quantities::Flag;
using quantities::Flags;
using quantities::Quantity;

// One entry per callback call, in call order, with the values copied out of each samples.
struct Read {
  std::vector<ChannelMeaning> meanings;
  std::vector<std::vector<float>> values;
  std::vector<const sr_channel*> channels;
};

Read read(platform::sigrok::AnalogPacketReader& reader, const Packet& packet) {
  Read got;
  // A false return from read fails the test, but whatever was collected is still returned.
  EXPECT_TRUE(reader.read(packet.analog(), [&got](const platform::sigrok::ChannelSamples& samples) {
    got.meanings.push_back(samples.meaning);
    got.values.emplace_back(samples.values.begin(), samples.values.end());
    got.channels.push_back(samples.channel);
  }));
  return got;
}

constexpr float overload = std::numeric_limits<float>::infinity();

// Each packet's reading as the data file records it (values times 1000 in
// the meaning's unit), with the meaning it is recorded with.
TEST(AnalogPacket, EachQuantityIsRecordedInItsUnitWithItsFlagsAndDigits) {
  struct Case {
    const char* what;
    sr_mq mq;
    sr_unit unit;
    std::uint64_t flags;
    int digits;
    float sample;
    ChannelMeaning meaning;
    double recorded;
  };
  // Values come out so that times 1000 they give the reading in the meaning's unit: 4700.5 ohm
  // comes out as 4.7005, and 4.7e-7 F as 0.47 for 470 nF. The digits drop by the same shift, 4 for
  // volts becoming 1 in mV and 12 for farads becoming 3 in nF.
  const Case cases[] = {
      {"DC volts", SR_MQ_VOLTAGE, SR_UNIT_VOLT, SR_MQFLAG_DC, 4, 1.2345f,
       {Quantity::voltage, "mV", Flags{}.add(Flag::dc), 1}, 1234.5},
      {"AC RMS volts", SR_MQ_VOLTAGE, SR_UNIT_VOLT, SR_MQFLAG_AC | SR_MQFLAG_RMS, 3, 229.8f,
       {Quantity::voltage, "mV", Flags{}.add(Flag::ac).add(Flag::rms), 0}, 229800.0},
      {"DC current", SR_MQ_CURRENT, SR_UNIT_AMPERE, SR_MQFLAG_DC | SR_MQFLAG_AUTORANGE, 5, 0.01234f,
       {Quantity::current, "mA", Flags{}.add(Flag::dc).add(Flag::autorange), 2}, 12.34},
      {"resistance", SR_MQ_RESISTANCE, SR_UNIT_OHM, 0, 1, 4700.5f, {Quantity::resistance, "ohm", {}, 1}, 4700.5},
      {"temperature in C", SR_MQ_TEMPERATURE, SR_UNIT_CELSIUS, 0, 1, 23.5f,
       {Quantity::temperature, "degC", {}, 1}, 23.5},
      {"temperature in F", SR_MQ_TEMPERATURE, SR_UNIT_FAHRENHEIT, 0, 1, -40.0f,
       {Quantity::temperature, "degF", {}, 1}, -40.0},
      {"frequency", SR_MQ_FREQUENCY, SR_UNIT_HERTZ, 0, 3, 50.001f, {Quantity::frequency, "Hz", {}, 3}, 50.001},
      {"capacitance", SR_MQ_CAPACITANCE, SR_UNIT_FARAD, 0, 12, 4.7e-7f, {Quantity::capacitance, "nF", {}, 3}, 470.0},
      {"a quantity of no name here", SR_MQ_GAIN, SR_UNIT_UNITLESS, 0, 2, 3.25f, {Quantity::other, "1", {}, 2}, 3.25},
  };
  platform::sigrok::AnalogPacketReader reader;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Packet packet(c.mq, c.unit, c.flags, c.digits, {c.sample, c.sample});
    const Read got = read(reader, packet);
    ASSERT_EQ(got.meanings.size(), 1u);
    EXPECT_EQ(got.meanings[0], c.meaning);
    ASSERT_EQ(got.values[0].size(), 2u);
    // The tolerance is relative, a millionth of the expected value.
    EXPECT_NEAR(got.values[0][0] * 1000.0, c.recorded, 1e-6 * std::abs(c.recorded));
  }
}

// Volts are handed on untouched, as before meanings were read.
TEST(AnalogPacket, VoltsAreHandedOnAsTheyCame) {
  platform::sigrok::AnalogPacketReader reader;
  const Packet packet(SR_MQ_VOLTAGE, SR_UNIT_VOLT, SR_MQFLAG_DC, 4, {0.1f, -2.0f, 4.99999f});
  // Compared exactly, with no tolerance, so voltages must pass through with no arithmetic.
  EXPECT_EQ(read(reader, packet).values[0], (std::vector<float>{0.1f, -2.0f, 4.99999f}));
}

// An overload ("OL") is infinite, of its sign; a value that is no number
// is one too.
TEST(AnalogPacket, AnOverloadStaysInfinite) {
  platform::sigrok::AnalogPacketReader reader;
  const Packet ohms(SR_MQ_RESISTANCE, SR_UNIT_OHM, 0, 1, {overload, 12.0f, -overload, std::nanf("")});
  // Finite ohms are divided by 1000, so 12 becomes 0.012. Both infinities keep their sign, and NaN
  // becomes positive infinity.
  EXPECT_EQ(read(reader, ohms).values[0], (std::vector<float>{overload, 0.012f, -overload, overload}));
}

TEST(AnalogPacket, EachChannelOfAPacketIsTakenApart) {
  platform::sigrok::AnalogPacketReader reader;
  // The trailing 2 gives two channels with interleaved samples: even positions go to channel 0 and
  // odd ones to channel 1, handed over in the order 0 then 1.
  const Packet packet(SR_MQ_VOLTAGE, SR_UNIT_VOLT, SR_MQFLAG_DC, 3, {1.0f, -1.0f, 2.0f, -2.0f, 3.0f, -3.0f}, 2);
  const Read got = read(reader, packet);
  ASSERT_EQ(got.channels.size(), 2u);
  EXPECT_EQ(got.channels[0], packet.channel(0));
  EXPECT_EQ(got.channels[1], packet.channel(1));
  EXPECT_EQ(got.values[0], (std::vector<float>{1.0f, 2.0f, 3.0f}));
  EXPECT_EQ(got.values[1], (std::vector<float>{-1.0f, -2.0f, -3.0f}));
}

// A meter's rotary switch turned between two packets: the reading after it
// is of the new quantity alone, never a mean of the two; an overload among
// a reading's samples makes the reading an overload.
TEST(AnalogPacket, AChangeOfQuantityStartsTheReadingAfresh) {
  platform::sigrok::AnalogPacketReader reader;
  platform::SampleHandoff handoff([] {});
  const auto give = [&](const Packet& packet) {
    reader.read(packet.analog(), [&](const platform::sigrok::ChannelSamples& samples) {
      // measure comes before give, so each batch is filed under the meaning its packet carried.
      handoff.measure(0, samples.meaning);
      handoff.give(0, samples.values);
    });
  };
  give(Packet(SR_MQ_VOLTAGE, SR_UNIT_VOLT, SR_MQFLAG_DC, 3, {2.0f, 4.0f}));
  const board::Reading volts = handoff.take(0);
  EXPECT_FLOAT_EQ(volts.volts, 3.0f);
  EXPECT_EQ(volts.meaning.unit, "mV");

  give(Packet(SR_MQ_VOLTAGE, SR_UNIT_VOLT, SR_MQFLAG_DC, 3, {5.0f}));
  // The 5 V sample was given under the voltage meaning. The change to temperature discards it,
  // leaving two samples whose mean of 0.021 is 21 degC once multiplied by 1000.
  give(Packet(SR_MQ_TEMPERATURE, SR_UNIT_CELSIUS, 0, 1, {20.0f, 22.0f}));
  EXPECT_EQ(handoff.meaning(0).quantity, Quantity::temperature);
  const board::Reading degrees = handoff.take(0);
  EXPECT_EQ(degrees.samples, 2);
  EXPECT_FLOAT_EQ(degrees.volts * 1000.0f, 21.0f);
  EXPECT_EQ(degrees.meaning, (ChannelMeaning{Quantity::temperature, "degC", {}, 1}));

  give(Packet(SR_MQ_TEMPERATURE, SR_UNIT_CELSIUS, 0, 1, {20.0f, overload, -overload}));
  const board::Reading over = handoff.take(0);
  // One infinite sample makes the whole reading infinite; with both signs present, the expected
  // result here is positive.
  EXPECT_EQ(over.volts, overload);
  // Nothing was given since the last take, so the reading is stale but keeps the last meaning.
  const board::Reading again = handoff.take(0);
  EXPECT_TRUE(again.stale);
  EXPECT_EQ(again.meaning.unit, "degC");
}

}  // namespace

#endif
