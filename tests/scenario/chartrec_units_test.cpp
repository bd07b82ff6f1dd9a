#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chartrec/chartrec.h"
#include "quantities/channel_meaning.h"
#include "tests/chartrec_scenario.h"

namespace {

using chartrec_testing::ChartrecMachine;
using chartrec_testing::records;
using chartrec_testing::start_keys;

// A pressure sensor's 0 to 5 V read as 0 to 100 bar.
const quantities::Scaling bar{"bar", 20.0, 0.0};

// The chart recorder from its start with the channels scaled as given.
struct ScaledRun : ChartrecMachine {
  ScaledRun(const std::string& keys, const std::string& wiring, const quantities::ChannelScalings& scalings,
            bool both_channels = false)
      : ChartrecMachine(keys, wiring) {
    chartrec::StartOptions options;
    options.settings.scalings = scalings;
    options.settings.channel_on = {true, both_channels};
    run([&] { chartrec::run_chartrec(console, ports, events::no_listener(), options); });
  }
};

std::string cells(const ScaledRun& run, int row, int column, std::size_t count) {
  return run.row(row).substr(std::size_t(column - 1), count);
}

// The data file keeps the millivolts byte for byte; the legend, the readout
// and the scale keys speak bar.
TEST(ChartrecUnits, AScaledChannelIsShownInItsUnitAndRecordedAsMillivolts) {
  const std::string keys = start_keys() + "{wait 2}";
  const ScaledRun plain(keys, "ch0=sine:1:0.5:1", {});
  const ScaledRun scaled(keys, "ch0=sine:1:0.5:1", {bar, std::nullopt});
  ASSERT_GT(plain.data_file().size(), 200u);
  EXPECT_EQ(scaled.data_file(), plain.data_file());

  const ScaledRun steady(keys, "ch0=dc:1.25", {bar, std::nullopt});
  EXPECT_EQ(cells(steady, 27, 1, 14), "0=      25.000");
  EXPECT_EQ(cells(steady, 28, 28, 27), "Plus  FS    100.000 bar    ");
  EXPECT_EQ(cells(steady, 29, 28, 23), "Minus FS   -100.000 bar");
  EXPECT_EQ(cells(steady, 29, 55, 23), "Vert     20.000 bar/div");
  EXPECT_EQ(cells(steady, 28, 55, 23), "Horiz    10.000 sec/div");
  EXPECT_EQ(cells(steady, 27, 58, 23), std::string(23, ' ')) << "one unit needs no channel tags";

  // A unit of eight characters takes the room of two leading digits: the
  // items end where they always did, before H and at the row's end.
  const ScaledRun long_unit(keys, "ch0=dc:1.25", {quantities::Scaling{"kgpercm2", 1.0, 0.0}, std::nullopt});
  EXPECT_EQ(cells(long_unit, 28, 28, 28), "Plus  FS    5.000 kgpercm2 H");
  EXPECT_EQ(cells(long_unit, 29, 55, 26), "Vert    1.000 kgpercm2/div");
  EXPECT_EQ(cells(long_unit, 27, 1, 14), "0=       1.250");
}

// The full scales and the vertical index are typed in the channel's unit and
// stored as the volts they stand for (the trace of 1.25 V, 25 bar, moves
// with them); the prompt names the unit.
TEST(ChartrecUnits, TheScaleKeysTakeTheChannelsUnit) {
  struct Case {
    std::string keys;
    std::string prompt;
    int row;
    int column;
    std::string legend;
    int trace_row;
  };
  const Case cases[] = {
      {"P50", "Enter positive full scale (bar) 50", 28, 28, "Plus  FS     50.000 bar", 66},
      {"M-20", "Enter negative full scale (bar) -20", 29, 28, "Minus FS    -20.000 bar", 249},
      {"V10", "Enter vertical index (bar) 10", 29, 55, "Vert     10.000 bar/div", 150},
      {"H30", "Enter horizontal index (seconds) 30", 28, 55, "Horiz    30.000 sec/div", 150},
  };
  for (const Case& c : cases) {
    const ScaledRun asked(start_keys("") + "{wait 1}" + c.keys, "ch0=dc:1.25", {bar, std::nullopt});
    EXPECT_EQ(cells(asked, 30, 1, c.prompt.size()), c.prompt);
    const ScaledRun run(start_keys("") + "{wait 1}" + c.keys + "{Enter}{wait 0.5}", "ch0=dc:1.25", {bar, std::nullopt});
    EXPECT_EQ(cells(run, c.row, c.column, c.legend.size()), c.legend) << c.keys;
    EXPECT_EQ(run.rows_in_colour(2, 10), std::vector<int>{c.trace_row}) << c.keys;
  }
}

// Two channels that mean different things: the legend keeps the recorded
// millivolts, each readout is in its channel's unit, and the units stand
// beside the legend in the channels' colours.
TEST(ChartrecUnits, ChannelsOfDifferentUnitsTagTheirReadouts) {
  const ScaledRun run(start_keys() + "{wait 2}", "ch0=dc:1.25,ch1=dc:-0.5", {bar, std::nullopt}, true);
  EXPECT_EQ(cells(run, 27, 1, 28), "0=      25.000  1=  -500.002");
  EXPECT_EQ(cells(run, 27, 58, 15), "0 bar      1 mv");
  EXPECT_EQ(run.colour(27, 58), 10);
  EXPECT_EQ(run.colour(27, 69), 11);
  EXPECT_EQ(cells(run, 28, 28, 24), "Plus  FS   5000.000 mv  ");
  EXPECT_EQ(cells(run, 29, 55, 22), "Vert   1000.000 mv/div");
  EXPECT_EQ(records(run.data_file()).front(), "    0.00  1250.000  -500.002 ");
}

}  // namespace
