/*
 * Checks that `--scale` options change only the meanings told through events, never the recorded
 * numbers. Two chartrec runs, with and without scalings, must write identical data files. The
 * meanings told on `RecordingStart` and `ChartRestart` must match the scalings. A meter run must
 * tell its channel's scaling with each `MeterReading`.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "chartrec/chartrec.h"
#include "chartrec/start_options.h"
#include "events/program_events.h"
#include "quantities/channel_meaning.h"
#include "tests/chartrec_scenario.h"
#include "tests/voltmon_fixture.h"
#include "voltmon/start_options.h"

namespace {

using chartrec_testing::ChartrecMachine;

// Collects the meanings of each start and restart, and each meter reading whole, in the order
// told.
struct MeaningsHeard : events::ProgramEvents {
  void tell(const events::ProgramEvent& event) override {
    if (const auto* start = std::get_if<events::RecordingStart>(&event)) starts.push_back(start->settings.meanings);
    if (const auto* restart = std::get_if<events::ChartRestart>(&event)) {
      restarts.push_back(restart->settings.meanings);
    }
    if (const auto* reading = std::get_if<events::MeterReading>(&event)) readings.push_back(*reading);
  }
  std::vector<quantities::ChannelMeanings> starts;
  std::vector<quantities::ChannelMeanings> restarts;
  std::vector<events::MeterReading> readings;
};

// A recording of both channels started at once with the options given, a
// restart (key H) in its middle.
std::string recorded_with(const std::vector<std::string>& more, MeaningsHeard& heard) {
  chartrec::StartOptions options;
  std::vector<std::string> given = {"--channels=0,1", "--file=data.txt"};
  given.insert(given.end(), more.begin(), more.end());
  // Splits each option at its first '='; for example "--channels=0,1" gives name "--channels" and
  // value "0,1". Every option passed here carries a value.
  for (const std::string& option : given) {
    chartrec::take_start_option(options, option.substr(0, option.find('=')), option.substr(option.find('=') + 1));
  }
  // `--record` takes no value, so it is given as `nullopt` after the others.
  chartrec::take_start_option(options, "--record", std::nullopt);
  // After two seconds "H5{Enter}" changes the horizontal index, which causes the one restart, and
  // "E" ends the run two seconds later. Channel 1 reads a steady 2.5 V.
  ChartrecMachine machine("{wait 2}H5{Enter}{wait 2}E", "ch0=sine:2:0.5,ch1=dc:2.5");
  machine.run([&] { chartrec::run_chartrec(machine.console, machine.ports, heard, options); });
  return machine.data_file();
}

// A sensor's scaling changes what the numbers mean, never the numbers: the
// data file is the one written without it, byte for byte, and the start and
// each restart tell each channel's meaning.
TEST(ChannelScaling, TheDataFileKeepsItsMillivoltsAndTheStartTellsTheScaling) {
  MeaningsHeard plain;
  const std::string unscaled = recorded_with({}, plain);
  MeaningsHeard heard;
  // Scalings are given for channel 1 first, yet the told meanings list channel 0 first, so the
  // order follows the channel, not the option. A scaling without a third value gets offset 0.
  const std::string scaled = recorded_with({"--scale=1:bar:20", "--scale=0:mA:4:-0.5"}, heard);
  ASSERT_GT(chartrec_testing::records(scaled).size(), 10u);
  EXPECT_EQ(scaled, unscaled);

  ASSERT_EQ(plain.starts.size(), 1u);
  EXPECT_EQ(plain.starts[0], quantities::ChannelMeanings{});
  const quantities::ChannelMeanings told = quantities::with_scalings(
      {}, {quantities::Scaling{"mA", 4.0, -0.5}, quantities::Scaling{"bar", 20.0, 0.0}});
  ASSERT_EQ(heard.starts.size(), 1u);
  EXPECT_EQ(heard.starts[0], told);
  ASSERT_EQ(heard.restarts.size(), 1u);
  EXPECT_EQ(heard.restarts[0], told);
  // Channel 1's 2500 mV are 50 bar.
  const std::string first = chartrec_testing::records(scaled).front();
  // Characters 19 to 28 of a record hold channel 1's millivolts. 2500 mV is 2.5 V, and 2.5 × 20 +
  // 0 gives 50.
  EXPECT_NEAR(quantities::shown_value(told[1], std::atof(first.substr(19, 10).c_str())), 50.0, 1e-3);
}

// The meter tells the meaning of the channel it reads.
TEST(ChannelScaling, TheMeterTellsTheMeaningOfItsChannel) {
  testing_support::MeterFixture meter("ch1=dc:0.25");
  MeaningsHeard heard;
  meter.listener = &heard;
  voltmon::StartOptions options;
  // `--measure` has no '=', so its value is passed as `nullopt`.
  for (const char* option : {"--scale=1:degC:100:-50", "--channel=1", "--measure"}) {
    const std::string text = option;
    const std::size_t equals = text.find('=');
    voltmon::take_start_option(options, text.substr(0, equals),
                               equals == std::string::npos ? std::optional<std::string>() : text.substr(equals + 1));
  }
  // A terminate key is queued before the run, so `run_voltmon` ends by throwing `UserBreak`,
  // caught below. At least one reading must be told before that.
  meter.host.type(console::KeyEvent{console::KeyEvent::Kind::terminate, 0});
  try {
    voltmon::run_voltmon(meter.console, meter.ports, heard, options);
  } catch (const console::UserBreak&) {
  }
  ASSERT_FALSE(heard.readings.empty());
  const events::MeterReading& reading = heard.readings.front();
  EXPECT_EQ(reading.channel, 1);
  EXPECT_EQ(reading.meaning.scaling, (quantities::Scaling{"degC", 100.0, -50.0}));
  // 250 mV, as 0.25 V × 100 − 50, gives −25.
  EXPECT_NEAR(quantities::shown_value(reading.meaning, reading.volts * 1000.0), -25.0, 0.01);
}

}  // namespace
