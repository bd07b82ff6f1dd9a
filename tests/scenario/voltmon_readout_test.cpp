#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

#include "quantities/channel_meaning.h"
#include "tests/voltmon_fixture.h"

namespace {

using testing_support::MeterEnd;
using testing_support::MeterFixture;
using testing_support::readout_fields;

struct LineCase {
  std::string wiring;
  std::string line;
};

// Names the case in test listings instead of a dump of its bytes.
void PrintTo(const LineCase& c, std::ostream* out) { *out << testing::PrintToString(c.wiring); }

class ReadoutColumns : public testing::TestWithParam<LineCase> {};

TEST_P(ReadoutColumns, FieldsStandInTheirColumns) {
  MeterFixture f(GetParam().wiring);
  f.run("Y");
  EXPECT_EQ(f.full_row(3).substr(0, 53), GetParam().line + " ");
}

// At -5 V the maximum keeps its reset value, which prints the same.
INSTANTIATE_TEST_SUITE_P(Meter, ReadoutColumns,
                         testing::Values(LineCase{"ch0=dc:0", "  524288    0.00000    0.00000    0.00000    0.00000"},
                                         LineCase{"ch0=dc:1", "  629146    1.00000    1.00000    1.00000    0.00000"},
                                         LineCase{"ch0=dc:-5", "       0   -5.00000   -5.00000   -5.00000    0.00000"},
                                         LineCase{"ch0=dc:5", " 1048575    4.99999    4.99999    4.99999    0.00000"}));

TEST(MeterReadout, DigitalInputShowsOnWhenItsBitIsClear) {
  for (const auto& [wiring, state] : {std::pair{"din=0", "ON "}, std::pair{"din=1", "OFF"}}) {
    MeterFixture f(wiring);
    f.run("Y");
    EXPECT_EQ(f.full_row(25).substr(62), std::string("Digital Input ") + state + " ") << wiring;
  }
}

// Lines 1 to 5, a space, lines 6 to 10: each line's minimum, maximum and
// spread follow the voltages printed since the last reset.
TEST(MeterReadout, MinimumAndMaximumRunFromTheLastReset) {
  MeterFixture f("ch0=noise:1");
  f.run(std::string(testing_support::start_averaging_100) + "xxxx xxxx");
  double low = 0.0;
  double high = 0.0;
  for (int row = 3; row <= 12; ++row) {
    const auto fields = readout_fields(f.row(row));
    const double volts = std::stod(fields.volts);
    const bool after_reset = row == 3 || row == 8;
    low = after_reset ? volts : std::min(low, volts);
    high = after_reset ? volts : std::max(high, volts);
    EXPECT_EQ(std::stod(fields.minimum), low) << "row " << row;
    EXPECT_EQ(std::stod(fields.maximum), high) << "row " << row;
    EXPECT_NEAR(std::stod(fields.spread), high - low, 1.5e-5) << "row " << row;
  }
  EXPECT_NE(readout_fields(f.row(7)).minimum, readout_fields(f.row(7)).maximum);
  EXPECT_EQ(readout_fields(f.row(8)).spread, "    0.00000");
  EXPECT_EQ(f.row(13), "");
}

// Twenty lines fill rows 3 to 22; the next one overwrites row 3.
TEST(MeterReadout, LinesWrapFromRow22BackToRow3) {
  MeterFixture twenty("ch0=noise:1");
  twenty.run(testing_support::start_averaging_100 + std::string(19, 'x'));
  EXPECT_EQ(twenty.console.screen().raw_cursor_row(), 23);
  MeterFixture wrapped("ch0=noise:1");
  wrapped.run(testing_support::start_averaging_100 + std::string(20, 'x'));
  EXPECT_NE(wrapped.row(3), twenty.row(3));
  for (int row = 4; row <= 22; ++row) EXPECT_EQ(wrapped.row(row), twenty.row(row)) << "row " << row;
  for (int row : {2, 23, 24}) EXPECT_EQ(wrapped.full_row(row), std::string(80, ' ')) << "row " << row;
  EXPECT_EQ(wrapped.console.screen().raw_cursor_row(), 4);
  EXPECT_EQ(wrapped.console.screen().raw_cursor_column(), 1);
}

TEST(MeterReadout, ExtendedKeysAndCtrlBreakAreIgnored) {
  MeterFixture f;
  f.host.type_text("Y");
  f.host.type(console::KeyEvent::extended(75));
  f.host.type(console::KeyEvent{console::KeyEvent::Kind::ctrl_break, 0});
  f.host.type_text("q");
  EXPECT_EQ(f.run(""), MeterEnd::stopped);
  for (int row = 3; row <= 6; ++row) EXPECT_EQ(f.row(row).size(), 52u) << "row " << row;
  EXPECT_EQ(f.row(7), "");
}

// A scaled channel: the head names the unit over the readings' column, and
// the reading, lowest, highest and spread are in it (1 V is 1000.0038 mV
// here: 20.00008 bar); a falling scaling (a gain below 0) still shows the
// lowest value as the minimum.
TEST(MeterReadout, AScaledChannelReadsInItsUnit) {
  // Plain texts in the table: GCC 12's optimised build warns falsely of a
  // string member in a table of aggregates read uninitialised.
  struct Case {
    const char* unit;
    double gain;
    double offset;
    std::string_view head;
    std::string_view line;
  };
  const Case cases[] = {
      {"bar", 20.0, 0.0, "  Count       bar      Min", "  629146   20.00008   20.00008   20.00008    0.00000"},
      {"degC", -10.0, 100.0, "  Count        \xF8" "C      Min", "  629146   89.99996   89.99996   89.99996    0.00000"},
      {"kgpercm2", 1.0, 0.0, "  Count  kgpercm2      Min", "  629146    1.00000    1.00000    1.00000    0.00000"},
  };
  for (const Case& c : cases) {
    MeterFixture f("ch0=dc:1");
    f.options.scalings[0] = quantities::Scaling{c.unit, c.gain, c.offset};
    f.run("Y");
    EXPECT_EQ(f.full_row(1).substr(0, c.head.size()), c.head) << c.unit;
    EXPECT_EQ(f.full_row(3).substr(0, 52), c.line) << c.unit;
  }

  MeterFixture falling("ch0=noise:1");
  falling.options.scalings[0] = quantities::Scaling{"degC", -10.0, 100.0};
  falling.run(std::string(testing_support::start_averaging_100) + "xxxx");
  for (int row = 3; row <= 7; ++row) {
    const auto fields = readout_fields(falling.row(row));
    const double minimum = std::stod(fields.minimum);
    const double maximum = std::stod(fields.maximum);
    EXPECT_LE(minimum, std::stod(fields.volts)) << "row " << row;
    EXPECT_GE(maximum, std::stod(fields.volts)) << "row " << row;
    EXPECT_NEAR(std::stod(fields.spread), maximum - minimum, 2e-5) << "row " << row;
  }
  EXPECT_GT(std::stod(readout_fields(falling.row(7)).spread), 0.0);
}

}  // namespace
