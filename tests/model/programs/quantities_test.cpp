/*
 * Checks how a channel's meaning turns a recorded number into what is shown, printed and written
 * out. read_scale and take_scale parse "CHANNEL:UNIT:GAIN[:OFFSET]" texts into per-channel
 * scalings, and with_scaling and with_scalings merge those into ChannelMeaning values.
 * shown_value, recorded_value, shown_unit, recorded_unit and csv_columns then read those meanings.
 * Overloads are checked both alone and through chart::shown_number and console::reading_text, the
 * path a readout takes. The last test pins that a scale only takes effect on a channel that
 * measures volts.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "chart/chart_units.h"
#include "console/numbers.h"
#include "quantities/channel_meaning.h"
#include "quantities/scale_option.h"
#include "quantities/units.h"

namespace {

using quantities::ChannelMeaning;
using quantities::Scaling;

// Each text is either taken with exactly the channel, unit, gain and offset listed, or refused as
// a whole. A missing offset becomes 0, exponents and a leading plus are read, and the degree-sign
// spelling and the other sign spelling are stored under ASCII unit names. Refused: channel 2 or
// -1, fewer than three or more than four fields, an empty unit, a zero gain of either sign, a gain
// that is infinite, NaN or beyond double range, malformed or trailing number text, and units with
// spaces, commas, markup characters, quotes or too many letters.
TEST(Quantities, AScaleIsTakenOnlyInItsForm) {
  struct Case {
    const char* text;
    std::optional<quantities::ChannelScale> taken;
  };
  const Case cases[] = {
      {"0:bar:20", quantities::ChannelScale{0, {"bar", 20.0, 0.0}}},
      {"1:mA:4:-0.5", quantities::ChannelScale{1, {"mA", 4.0, -0.5}}},
      {"0:%:+2.5e1:1E-3", quantities::ChannelScale{0, {"%", 25.0, 0.001}}},
      {"0:\xc2\xb0" "C:100", quantities::ChannelScale{0, {"degC", 100.0, 0.0}}},  // typed with the degree sign
      {"0:k\xce\xa9:1", quantities::ChannelScale{0, {"kohm", 1.0, 0.0}}},
      {"0:m3/h:1", quantities::ChannelScale{0, {"m3/h", 1.0, 0.0}}},
      {"2:bar:20", std::nullopt},
      {"-1:bar:20", std::nullopt},
      {"0:bar", std::nullopt},
      {"0:bar:20:1:2", std::nullopt},
      {"0::20", std::nullopt},
      {"0:bar:0", std::nullopt},
      {"0:bar:-0", std::nullopt},
      {"0:bar:inf", std::nullopt},
      {"0:bar:nan", std::nullopt},
      {"0:bar:1e400", std::nullopt},
      {"0:bar:20:", std::nullopt},
      {"0:bar:+-2", std::nullopt},
      {"0:bar:2x", std::nullopt},
      {"0:bar:0x10", std::nullopt},
      {"0:ba r:20", std::nullopt},
      {"0:bar,psi:20", std::nullopt},
      {"0:<b>:20", std::nullopt},
      {"0:\"x\":20", std::nullopt},
      {"0:toolongunit:20", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::optional<quantities::ChannelScale> read = quantities::read_scale(c.text);
    // ASSERT stops the test on a mismatch, so the dereference of c.taken below never meets an
    // empty optional.
    ASSERT_EQ(read.has_value(), c.taken.has_value());
    if (read) {
      EXPECT_EQ(read->channel, c.taken->channel);
      EXPECT_EQ(read->scaling, c.taken->scaling);
    }
  }
}

// take_scale stores the parsed scaling in its channel's slot and returns whether the text was
// taken: the psi text replaces channel 1's bar scaling, and the refused zero-gain text leaves
// channel 0's slot empty.
TEST(Quantities, ALaterScaleReplacesTheChannelsEarlierOneAndARefusedOneChangesNothing) {
  quantities::ChannelScalings scalings;
  EXPECT_TRUE(quantities::take_scale(scalings, "1:bar:20"));
  EXPECT_TRUE(quantities::take_scale(scalings, "1:psi:290:1"));
  EXPECT_FALSE(quantities::take_scale(scalings, "0:psi:0"));
  EXPECT_FALSE(scalings[0].has_value());
  EXPECT_EQ(scalings[1], (Scaling{"psi", 290.0, 1.0}));
}

// A channel's value as shown from its recorded number, and back: a sensor
// of 0 to 5 V for 0 to 100 bar, a 4-20 mA loop over 250 ohms read as
// 0-10 bar, a meter's reading in kilohms scaled from ohms.
TEST(Quantities, TheShownValueIsGainTimesTheUnprefixedReadingPlusOffset) {
  struct Case {
    ChannelMeaning meaning;
    double recorded;
    double shown;
  };
  // For a millivolt channel the shown value is gain times volts plus offset: 2500 mV is 2.5 V,
  // times 20 gives 50 bar, and -1 mV gives -0.02.
  const ChannelMeaning pressure{.scaling = Scaling{"bar", 20.0, 0.0}};
  // 1000 mV gives 2.5 × 1 − 2.5 = 0 bar, and 5000 mV gives 2.5 × 5 − 2.5 = 10 bar.
  const ChannelMeaning loop{.scaling = Scaling{"bar", 2.5, -2.5}};
  // The kilohm reading is made unprefixed first: 1.0 kohm is 1000 ohm, and 0.385 × 1000 − 385 = 0.
  const ChannelMeaning kilohms{.quantity = quantities::Quantity::resistance, .unit = "kohm",
                               .scaling = Scaling{"degC", 0.385, -385.0}};
  // A unit with no known prefix is scaled as it stands: 600 × 1/60 = 10.
  const ChannelMeaning unknown_unit{.quantity = quantities::Quantity::other, .unit = "rpm",
                                    .scaling = Scaling{"Hz", 1.0 / 60.0, 0.0}};
  const Case cases[] = {
      {ChannelMeaning{}, 1234.5, 1234.5},
      {pressure, 2500.0, 50.0},
      {pressure, 5000.0, 100.0},
      {pressure, -1.0, -0.02},
      {loop, 1000.0, 0.0},
      {loop, 5000.0, 10.0},
      {kilohms, 1.0, 0.0},
      {unknown_unit, 600.0, 10.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.recorded);
    EXPECT_DOUBLE_EQ(quantities::shown_value(c.meaning, c.recorded), c.shown);
    // recorded_value inverts shown_value; the tolerance is relative, with a tiny absolute floor so
    // a value near zero does not demand an exact match.
    EXPECT_NEAR(quantities::recorded_value(c.meaning, c.shown), c.recorded, 1e-9 * std::abs(c.recorded) + 1e-12);
  }
  // As the CSV's column is checked: GAIN x mV / 1000 + OFFSET, to the bit.
  const ChannelMeaning odd{.scaling = Scaling{"bar", 20.7, 0.3}};
  // EXPECT_EQ rather than DOUBLE_EQ: shown_value must multiply, divide by 1000 and add in this
  // same order, so its result matches the written column bit for bit.
  EXPECT_EQ(quantities::shown_value(odd, 1234.567), 20.7 * 1234.567 / 1000 + 0.3);
  // Infinity passes through unchanged, scaled or not, in either sign.
  const double overload = std::numeric_limits<double>::infinity();
  EXPECT_EQ(quantities::shown_value(pressure, overload), overload);
  EXPECT_EQ(quantities::shown_value(ChannelMeaning{}, -overload), -overload);
}

// An overload is recorded as the largest single of its sign, which the data
// file's field holds in its overflow form.
TEST(Quantities, AnOverloadIsTheLargestSingleOrInfinite) {
  // The largest finite float, widened to double without change.
  const double largest = std::numeric_limits<float>::max();
  // As the field's overflow form gives it back: "% 3402.823E+35".
  const double read_back = 3402.823e35;
  for (const double recorded : {largest, -largest, read_back, -read_back, std::numeric_limits<double>::infinity(),
                                std::nan("")}) {
    EXPECT_TRUE(quantities::is_overload(recorded)) << recorded;
  }
  // 3.39e38 lies just under the read-back value and is still a reading; the other values show that
  // a large magnitude alone is not an overload.
  for (const double recorded : {0.0, -99999.999, 1e30, 3.39e38}) {
    EXPECT_FALSE(quantities::is_overload(recorded)) << recorded;
  }
}

// Every readout prints a recorded number through the chart's shown number
// and the reading's field: an overload, however the file gave it back and
// whatever the scaling, is OL of the shown sign, never a number.
TEST(Quantities, AnOverloadIsShownAsOLThroughTheReadoutsFormatting) {
  // Recorded values are floats here, as the readout gets them.
  const float largest = std::numeric_limits<float>::max();
  const ChannelMeaning plain{};
  const ChannelMeaning pressure{.scaling = Scaling{"bar", 20.0, 0.0}};
  // A negative gain flips the sign: largest × -20 is shown as a negative overload, so OL takes the
  // shown sign, not the recorded one.
  const ChannelMeaning falling{.scaling = Scaling{"bar", -20.0, 100.0}};
  const ChannelMeaning temperature{.quantity = quantities::Quantity::temperature, .unit = "degC"};
  struct Case {
    const ChannelMeaning* meaning;
    float recorded;
    const char* expected;
  };
  // Each expected text fills the pattern's ten characters, right-aligned, with three decimals for
  // a number; the last check below requires a value just short of an overload to contain no OL at
  // all.
  const Case cases[] = {
      {&plain, largest, "        OL"},
      {&plain, -largest, "       -OL"},
      {&plain, 3402.823e35f, "        OL"},
      {&plain, -std::numeric_limits<float>::infinity(), "       -OL"},
      {&pressure, largest, "        OL"},
      {&falling, largest, "       -OL"},
      {&temperature, -largest, "       -OL"},
      {&plain, 1234.5f, "  1234.500"},
      {&pressure, 2500.0f, "    50.000"},
  };
  for (const Case& c : cases) {
    // The shown unit is printed with a failure to tell which meaning failed.
    EXPECT_EQ(console::reading_text("######.###", chart::shown_number(*c.meaning, c.recorded)), c.expected)
        << c.recorded << " " << quantities::shown_unit(*c.meaning);
  }
  // A number just short of an overload is still printed as a number.
  EXPECT_EQ(console::reading_text("######.###", chart::shown_number(plain, 3.39e38f)).find("OL"), std::string::npos);
}

// In each case, shown_unit gives the display sign and recorded_unit the measured unit's own sign,
// whatever the scaling. csv_columns names the raw column and, only for a scaled channel, a second
// column from the scaled unit in ASCII: "%" becomes pct, "/" becomes _per_, and a scaled unit
// equal to the raw one gets _scaled so that the two names differ.
TEST(Quantities, UnitsAreShownInTheirSignsAndNamedInColumnsInAscii) {
  struct Case {
    ChannelMeaning meaning;
    const char* shown;
    std::vector<std::string> columns;  // of channel 1
  };
  const Case cases[] = {
      {ChannelMeaning{}, "mV", {"ch1_mV"}},
      {ChannelMeaning{.scaling = Scaling{"bar", 20.0, 0.0}}, "bar", {"ch1_mV", "ch1_bar"}},
      {ChannelMeaning{.quantity = quantities::Quantity::temperature, .unit = "degC"}, "\xc2\xb0" "C", {"ch1_degC"}},
      {ChannelMeaning{.quantity = quantities::Quantity::temperature, .unit = "degF"}, "\xc2\xb0" "F", {"ch1_degF"}},
      {ChannelMeaning{.quantity = quantities::Quantity::resistance, .unit = "kohm"}, "k\xce\xa9", {"ch1_kohm"}},
      {ChannelMeaning{.quantity = quantities::Quantity::current, .unit = "uA"}, "\xc2\xb5" "A", {"ch1_uA"}},
      {ChannelMeaning{.scaling = Scaling{"%", 20.0, 0.0}}, "%", {"ch1_mV", "ch1_pct"}},
      {ChannelMeaning{.scaling = Scaling{"m3/h", 1.0, 0.0}}, "m3/h", {"ch1_mV", "ch1_m3_per_h"}},
      {ChannelMeaning{.scaling = Scaling{"ug", 1.0, 0.0}}, "ug", {"ch1_mV", "ch1_ug"}},
      {ChannelMeaning{.scaling = Scaling{"mV", 1000.0, -2500.0}}, "mV", {"ch1_mV", "ch1_mV_scaled"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    EXPECT_EQ(quantities::shown_unit(c.meaning), c.shown);
    EXPECT_EQ(quantities::recorded_unit(c.meaning), quantities::shown_unit_text(c.meaning.unit));
    EXPECT_EQ(quantities::csv_columns(1, c.meaning), c.columns);
  }
}

// A default ChannelMeaning is the only plain one here; a scaling, a digits setting or a flag each
// makes it not plain.
TEST(Quantities, OnlyAnUnscaledMillivoltChannelIsPlain) {
  EXPECT_TRUE(quantities::is_plain_millivolts(ChannelMeaning{}));
  EXPECT_FALSE(quantities::is_plain_millivolts(ChannelMeaning{.scaling = Scaling{"bar", 20.0, 0.0}}));
  EXPECT_FALSE(quantities::is_plain_millivolts(ChannelMeaning{.digits = 3}));
  EXPECT_FALSE(quantities::is_plain_millivolts(ChannelMeaning{.flags = quantities::Flags{}.add(quantities::Flag::ac)}));
  // An instrument's DC millivolts read as the Model 627's; a scaled or other
  // unit's do not.
  EXPECT_TRUE(quantities::reads_as_millivolts(
      ChannelMeaning{.flags = quantities::Flags{}.add(quantities::Flag::dc), .digits = 1}));
  // reads_as_millivolts is wider than is_plain_millivolts: the DC-flagged case above with digits
  // passes, but a scaling or a non-volt quantity does not.
  EXPECT_FALSE(quantities::reads_as_millivolts(ChannelMeaning{.scaling = Scaling{"bar", 20.0, 0.0}}));
  EXPECT_FALSE(quantities::reads_as_millivolts(ChannelMeaning{.quantity = quantities::Quantity::current, .unit = "mA"}));
  // Applied to an empty list of meanings, with_scalings still yields one meaning per scaling; the
  // empty slot leaves channel 0 plain and the given one sets channel 1.
  const quantities::ChannelMeanings scaled =
      quantities::with_scalings({}, {std::nullopt, Scaling{"bar", 20.0, 0.0}});
  EXPECT_TRUE(quantities::is_plain_millivolts(scaled[0]));
  EXPECT_EQ(scaled[1].scaling, (Scaling{"bar", 20.0, 0.0}));
}

}  // namespace

namespace {

// A scale is given in volts: a channel that reads another quantity shows
// that quantity's own reading, unit and columns, whatever scale it has.
TEST(Quantities, AScaleAppliesOnlyWhileTheChannelReadsVolts) {
  // The same bar scale is offered to channel 0 under each measured meaning.
  const Scaling bar{"bar", 20.0, 0.0};
  struct Case {
    ChannelMeaning measured;
    double recorded;
    double shown;
    const char* unit;
    std::vector<std::string> columns;  // of channel 0
  };
  // Volt channels are scaled: 250 mV is 0.25 V × 20 = 5 bar, and the AC channel already in V gives
  // 0.5 × 20 = 10 bar. Resistance, current and temperature keep their own reading unchanged.
  const Case cases[] = {
      {ChannelMeaning{}, 250.0, 5.0, "bar", {"ch0_mV", "ch0_bar"}},
      {ChannelMeaning{.unit = "V", .flags = quantities::Flags{}.add(quantities::Flag::ac)}, 0.5, 10.0, "bar",
       {"ch0_V", "ch0_bar"}},
      {ChannelMeaning{.quantity = quantities::Quantity::resistance, .unit = "ohm"}, 250.0, 250.0, "\xce\xa9", {"ch0_ohm"}},
      {ChannelMeaning{.quantity = quantities::Quantity::current, .unit = "mA"}, 4.0, 4.0, "mA", {"ch0_mA"}},
      {ChannelMeaning{.quantity = quantities::Quantity::temperature, .unit = "degC"}, 21.5, 21.5, "\xc2\xb0" "C",
       {"ch0_degC"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.unit);
    // Channel 1 gets no scaling, so only index 0 is checked.
    const ChannelMeaning meaning = quantities::with_scalings({c.measured, ChannelMeaning{}}, {bar, std::nullopt})[0];
    // with_scalings must agree with with_scaling for a single channel, so both drop or keep the
    // scale the same way.
    EXPECT_EQ(meaning, quantities::with_scaling(c.measured, bar));
    EXPECT_DOUBLE_EQ(quantities::shown_value(meaning, c.recorded), c.shown);
    EXPECT_EQ(quantities::shown_unit(meaning), c.unit);
    EXPECT_EQ(quantities::csv_columns(0, meaning), c.columns);
    // A kept scaling is exactly what adds the second column.
    EXPECT_EQ(meaning.scaling.has_value(), c.columns.size() == 2);
  }
}

}  // namespace
