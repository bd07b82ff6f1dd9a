#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "quantities/quantity.h"

// What a channel's recorded number stands for. The data file holds the
// number as measured (millivolts for the Model 627); the meaning says its
// quantity and unit, and a scaling turns it into what the sensor on the
// input measures.
namespace quantities {

// A sensor's linear scaling: its value in `unit` is gain times the
// channel's reading in the unit without a prefix (volts for a voltage)
// plus offset.
struct Scaling {
  std::string unit = {};  // ASCII spelling (units.h)
  double gain = 1.0;
  double offset = 0.0;
  bool operator==(const Scaling&) const = default;
};

struct ChannelMeaning {
  Quantity quantity = Quantity::voltage;
  std::string unit = "mV";      // of the recorded number, ASCII spelling (units.h)
  Flags flags = {};             // as the instrument qualifies the reading
  std::optional<int> digits = {};  // decimals of the recorded number that the instrument resolves
  std::optional<Scaling> scaling = {};
  bool operator==(const ChannelMeaning&) const = default;
};

// Channels 0 and 1.
using ChannelMeanings = std::array<ChannelMeaning, 2>;
using ChannelScalings = std::array<std::optional<Scaling>, 2>;

// The Model 627's millivolts, unscaled: what a channel means when nothing
// says otherwise (and what an old events file's start means).
bool is_plain_millivolts(const ChannelMeaning& meaning);
// Shown as the Model 627's readings are: a voltage recorded in mV without a
// scaling, whatever an instrument's flags and digits say of it.
bool reads_as_millivolts(const ChannelMeaning& meaning);

// A channel as measured, with the scaling given for it while it reads a
// voltage. A scaling is given in volts, so a channel turned to another
// quantity (a meter's switch to ohms) shows that quantity's own reading and
// unit, and is scaled again once it reads volts again.
ChannelMeaning with_scaling(ChannelMeaning measured, const std::optional<Scaling>& scaling);
// Each channel as measured, with the scaling given for it (with_scaling).
ChannelMeanings with_scalings(ChannelMeanings measured, const ChannelScalings& scalings);

// The recorded number in the unit without a prefix (volts for millivolts).
double unprefixed_value(const ChannelMeaning& meaning, double recorded);

// The value shown for the recorded number: scaled where the channel has a
// scaling, else the number itself. An overload (infinite) stays infinite.
double shown_value(const ChannelMeaning& meaning, double recorded);
// The recorded number that is shown as `shown` (a full scale typed in the
// channel's unit, for one).
double recorded_value(const ChannelMeaning& meaning, double shown);

// An overload (a meter's "OL"): the recorded number is the largest single
// precision value of its sign, which the data file's field writes in its
// overflow form, "% 3402.823E+35", read back a little smaller. So any
// number from overload_magnitude on is one (no reading comes near), and an
// infinite one or no number too.
inline constexpr double overload_magnitude = 3.4e38;
bool is_overload(double recorded);
// A recorded number as a readout shows it: the shown value, an overload as
// an infinity of the shown value's sign, which the readouts print as "OL"
// and the exports leave empty, never as a number.
double shown_reading(const ChannelMeaning& meaning, double recorded);

// The unit the shown value is in, in its usual signs (UTF-8): the
// scaling's, else the recorded number's.
std::string shown_unit(const ChannelMeaning& meaning);
// The recorded number's unit in its usual signs.
std::string recorded_unit(const ChannelMeaning& meaning);

// The CSV columns of a channel, named "ch0_mV": the recorded number's, then
// a scaled channel's value ("ch0_bar"). A scaling to the recorded number's
// own unit is told apart as "ch0_mV_scaled".
std::vector<std::string> csv_columns(int channel, const ChannelMeaning& meaning);

}  // namespace quantities
