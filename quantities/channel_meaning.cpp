/*
 * Converts a channel's recorded number into the value and unit a readout shows, and back. It also
 * recognises overloads and names the channel's CSV columns. A scaling works on the unprefixed
 * reading, whose power of ten comes from known_unit's prefix exponent. For example, with exponent
 * -3, gain 2 and offset 0.5, a recorded 1500 mV becomes 1.5 V and then 3.5. recorded_value undoes
 * this: (3.5 - 0.5) / 2 = 1.5, then times 1000 gives 1500.
 */
#include "quantities/channel_meaning.h"

#include <cmath>

#include "quantities/units.h"

namespace quantities {
namespace {

// A power of ten applied by multiplying or dividing by an exact one, so
// that millivolts become volts as mV / 1000 does.
double with_power_of_ten(double value, int exponent) {
  // The factor is built from the absolute exponent so that it is a whole power such as 1000, held
  // exactly; -3 then divides by 1000 rather than multiplying by an inexact 0.001.
  const double factor = std::pow(10.0, std::abs(exponent));
  return exponent < 0 ? value / factor : value * factor;
}

int prefix_exponent_of(const std::string& unit) {
  const std::optional<KnownUnit> known = known_unit(unit);
  // A unit known_unit does not recognise counts as unprefixed, so its value passes through
  // unchanged.
  return known ? known->prefix_exponent : 0;
}

std::string column_name(int channel, std::string_view unit) {
  return "ch" + std::to_string(channel) + "_" + column_unit_text(unit);
}

}  // namespace

bool is_overload(double recorded) {
  // Written as a negated comparison so that a NaN, for which every comparison is false, also
  // counts as an overload, as does either infinity.
  return !(std::abs(recorded) < overload_magnitude);
}

bool is_plain_millivolts(const ChannelMeaning& meaning) { return meaning == ChannelMeaning{}; }

bool reads_as_millivolts(const ChannelMeaning& meaning) {
  return meaning.quantity == Quantity::voltage && meaning.unit == "mV" && !meaning.scaling;
}

ChannelMeaning with_scaling(ChannelMeaning measured, const std::optional<Scaling>& scaling) {
  // Any quantity other than voltage drops the scaling, even one already present in measured.
  measured.scaling = measured.quantity == Quantity::voltage ? scaling : std::nullopt;
  return measured;
}

ChannelMeanings with_scalings(ChannelMeanings measured, const ChannelScalings& scalings) {
  for (std::size_t channel = 0; channel < measured.size(); ++channel) {
    measured[channel] = with_scaling(measured[channel], scalings[channel]);
  }
  return measured;
}

double unprefixed_value(const ChannelMeaning& meaning, double recorded) {
  return with_power_of_ten(recorded, prefix_exponent_of(meaning.unit));
}

double shown_value(const ChannelMeaning& meaning, double recorded) {
  if (!meaning.scaling) return recorded;
  return meaning.scaling->gain * unprefixed_value(meaning, recorded) + meaning.scaling->offset;
}

double shown_reading(const ChannelMeaning& meaning, double recorded) {
  const double shown = shown_value(meaning, recorded);
  // The sign follows the shown value, so a negative gain turns a positive overload into negative
  // infinity.
  return is_overload(recorded) ? std::copysign(HUGE_VAL, shown) : shown;
}

double recorded_value(const ChannelMeaning& meaning, double shown) {
  if (!meaning.scaling) return shown;
  const double unprefixed = (shown - meaning.scaling->offset) / meaning.scaling->gain;
  return with_power_of_ten(unprefixed, -prefix_exponent_of(meaning.unit));
}

std::string shown_unit(const ChannelMeaning& meaning) {
  return shown_unit_text(meaning.scaling ? meaning.scaling->unit : meaning.unit);
}

std::string recorded_unit(const ChannelMeaning& meaning) { return shown_unit_text(meaning.unit); }

std::vector<std::string> csv_columns(int channel, const ChannelMeaning& meaning) {
  std::vector<std::string> columns{column_name(channel, meaning.unit)};
  if (meaning.scaling) {
    std::string scaled = column_name(channel, meaning.scaling->unit);
    // A scaling to the recorded unit would repeat the first name, e.g. "ch1_mV" twice; the suffix
    // keeps the two columns distinct.
    if (scaled == columns.front()) scaled += "_scaled";
    columns.push_back(scaled);
  }
  return columns;
}

}  // namespace quantities
