#include <gtest/gtest.h>

#include <array>
#include <limits>
#include <string>
#include <vector>

#include "chart/data_record.h"
#include "chart/layout.h"
#include "chartrec/chartrec.h"
#include "events/program_events.h"
#include "quantities/channel_meaning.h"
#include "tests/chartrec_scenario.h"
#include "tests/instrument_fake.h"

// A meter whose rotary switch is turned during a recording: the readings
// after the turn are of the new quantity, the change is told at the first
// of them, the trace is broken there, and an overload is recorded as one.
namespace {

using chartrec_testing::ChartrecMachine;
using chartrec_testing::records;
using chartrec_testing::start_keys;
using quantities::ChannelMeaning;

struct ChangeLog : events::ProgramEvents {
  void tell(const events::ProgramEvent& event) override {
    if (const auto* start = std::get_if<events::RecordingStart>(&event)) started = start->settings.meanings;
    if (const auto* change = std::get_if<events::MeaningChange>(&event)) changes.push_back(*change);
    if (const auto* scan = std::get_if<events::Scan>(&event)) scans.push_back(*scan);
  }
  quantities::ChannelMeanings started;
  std::vector<events::MeaningChange> changes;
  std::vector<events::Scan> scans;
};

TEST(MeaningChange, ATurnOfTheSwitchIsToldAtItsFirstScanAndBreaksTheTrace) {
  chartrec::StartOptions options;
  chartrec::take_start_option(options, "--scale", "0:kPa:1");
  ChartrecMachine machine(start_keys() + "{wait 0.55}");
  testing_support::FakeInstrument instrument;
  const ChannelMeaning degrees{quantities::Quantity::temperature, "degC", {}, 1};
  const float overload = std::numeric_limits<float>::infinity();
  instrument.readings[0] = {1.0f, 1.0f, 0.0235f, 0.024f, overload};
  instrument.meanings[0] = {{}, {}, degrees, degrees, degrees};
  ChangeLog log;
  machine.run([&] { chartrec::run_chartrec(machine.console, machine.ports, log, options, &instrument); });

  ASSERT_GE(log.scans.size(), 5u);
  EXPECT_EQ(log.started[0].unit, "mV");
  ASSERT_EQ(log.changes.size(), 1u);
  const events::MeaningChange& change = log.changes[0];
  EXPECT_EQ(change.channel, 0);
  EXPECT_EQ(change.scan, 3);
  // The scale is in volts: the channel now reads degrees, unscaled.
  EXPECT_EQ(change.meaning.unit, "degC");
  EXPECT_EQ(change.meaning.scaling, std::nullopt);

  const std::vector<std::string> lines = records(machine.data_file());
  const double expected[] = {1000.0, 1000.0, 23.5, 24.0};
  for (std::size_t i = 0; i < 4; ++i) {
    const std::optional<chart::DataRecord> record = chart::read_data_record(lines[i]);
    ASSERT_TRUE(record) << lines[i];
    EXPECT_NEAR(record->millivolts[0], expected[i], 1e-3) << lines[i];
  }
  // The overload in the field's overflow form, read back as an overload.
  EXPECT_EQ(lines[4].substr(9, 1), "%") << lines[4];
  const std::optional<chart::DataRecord> over = chart::read_data_record(lines[4]);
  ASSERT_TRUE(over) << lines[4];
  EXPECT_TRUE(quantities::is_overload(over->millivolts[0]));
  EXPECT_TRUE(quantities::is_overload(*log.scans[4].millivolts[0]));

  // Scan n is drawn at column n + 1; scan 3's is a line down the whole chart
  // in the trace's colour, where scan 2's column holds only its trace
  // point, the trace not joined across the change.
  const int colour = chart::trace_colour(0);
  EXPECT_EQ(machine.rows_in_colour(4, colour).size(), static_cast<std::size_t>(chart::last_chart_row + 1));
  EXPECT_EQ(machine.rows_in_colour(3, colour).size(), 2u);
}

const ChannelMeaning ohms{quantities::Quantity::resistance, "ohm", {}, 3};
const ChannelMeaning millivolts{};
// The ohm sign as the screen's PC characters hold it.
const std::string omega = "\xEA";

// The meter's channels, each turned as its meanings say, recorded until the
// readings run out; the screen is then the recorder's last.
struct TurnedMeter : ChartrecMachine {
  TurnedMeter(const std::array<std::vector<ChannelMeaning>, 2>& turns, const quantities::ChannelScalings& scalings = {})
      : ChartrecMachine(start_keys() + "{wait 0.55}") {
    chartrec::StartOptions options;
    options.settings.scalings = scalings;
    options.settings.channel_on = {true, !turns[1].empty()};
    for (std::size_t channel = 0; channel < 2; ++channel) {
      if (turns[channel].empty()) continue;
      instrument.measured[channel] = turns[channel].front();
      for (const ChannelMeaning& meaning : turns[channel]) {
        instrument.readings[channel].push_back(0.047f);
        instrument.meanings[channel].push_back(meaning);
      }
    }
    run([&] { chartrec::run_chartrec(console, ports, events::no_listener(), options, &instrument); });
  }
  std::string cells(int row, int column, std::size_t count) const {
    return this->row(row).substr(std::size_t(column - 1), count);
  }
  testing_support::FakeInstrument instrument;
};

// After a turn from volts to ohms the readout and the legend's scale items
// speak ohms, each item wholly redrawn; a scaled channel reads plain ohms
// too, and is scaled again once turned back to volts.
TEST(MeaningChange, TheReadoutAndLegendFollowTheTurn) {
  const TurnedMeter from_start({{{ohms, ohms}, {}}});
  EXPECT_EQ(from_start.cells(29, 55, 17), "Vert   1000.000 " + omega);
  const TurnedMeter plain({{{millivolts, ohms, ohms}, {}}});
  EXPECT_EQ(plain.cells(27, 1, 14), "0=      47.000");
  EXPECT_EQ(plain.cells(28, 28, 27), "Plus  FS   5000.000 " + omega + "      ");
  EXPECT_EQ(plain.cells(29, 28, 27), "Minus FS  -5000.000 " + omega + "      ");
  EXPECT_EQ(plain.cells(29, 55, 26), "Vert   1000.000 " + omega + "/div     ");

  const TurnedMeter scaled({{{millivolts, ohms, ohms}, {}}}, {quantities::Scaling{"kPa", 2.0, 0.0}, std::nullopt});
  EXPECT_EQ(scaled.cells(27, 1, 14), "0=      47.000");
  EXPECT_EQ(scaled.cells(28, 28, 23), "Plus  FS   5000.000 " + omega + "  ");
  const TurnedMeter back({{{millivolts, ohms, millivolts}, {}}}, {quantities::Scaling{"kPa", 2.0, 0.0}, std::nullopt});
  EXPECT_EQ(back.cells(27, 1, 14), "0=       0.094");
  EXPECT_EQ(back.cells(28, 28, 23), "Plus  FS     10.000 kPa");
}

// The channels' unit tags stand beside the legend while the channels'
// units differ, and go when a turn makes them alike again.
TEST(MeaningChange, TheChannelsUnitTagsFollowTheTurns) {
  const TurnedMeter apart({{{millivolts, millivolts, millivolts}, {millivolts, ohms, ohms}}});
  EXPECT_EQ(apart.cells(27, 58, 15), "0 mv       1 " + omega + " ");
  const TurnedMeter alike({{{millivolts, millivolts, millivolts}, {ohms, millivolts, millivolts}}});
  EXPECT_EQ(alike.cells(27, 58, 23), std::string(23, ' '));
  EXPECT_EQ(alike.cells(28, 28, 23), "Plus  FS   5000.000 mv ");
}

}  // namespace
