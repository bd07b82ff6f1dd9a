/*
 * Maps channel meanings onto the chart's axis and readouts and converts numbers between recorded
 * millivolts and shown units. chart_units picks the axis meaning. The shown and recorded functions
 * convert in opposite directions, and each passes the number through unchanged when the meaning
 * has no scaling.
 */
#include "chart/chart_units.h"

#include <cmath>

#include "chart/single_precision.h"
#include "console/cp437.h"

namespace chart {

ChartUnits chart_units(const quantities::ChannelMeanings& meanings, const std::array<bool, 2>& recorded) {
  ChartUnits units{.axis = {}, .channels = meanings};
  const bool both = recorded[0] && recorded[1];
  // When both channels are recorded with different meanings, the axis shows channel 0's recorded
  // number unscaled. per_channel becomes true if any channel's shown unit differs from it.
  if (both && !(meanings[0] == meanings[1])) {
    units.axis = meanings[0];
    units.axis.scaling.reset();
    for (std::size_t channel = 0; channel < meanings.size(); ++channel) {
      units.per_channel = units.per_channel || quantities::shown_unit(meanings[channel]) != quantities::shown_unit(units.axis);
    }
  } else {
    // Channel 1's meaning is used only when it alone is recorded; otherwise channel 0's is used,
    // including when neither is recorded.
    units.axis = meanings[recorded[1] && !recorded[0] ? 1 : 0];
  }
  return units;
}

std::string unit_text(const quantities::ChannelMeaning& meaning) {
  if (quantities::reads_as_millivolts(meaning)) return "mv";
  return console::cp437_text_from_utf8(quantities::shown_unit(meaning));
}

float shown_number(const quantities::ChannelMeaning& meaning, float recorded) {
  // An overload goes to shown_reading before any scaling is looked at.
  if (quantities::is_overload(recorded)) return static_cast<float>(quantities::shown_reading(meaning, recorded));
  if (!meaning.scaling) return recorded;
  const double shown = quantities::shown_value(meaning, recorded);
  // Finite results are rounded to single precision; infinities and NaN are cast as they are.
  return std::isfinite(shown) ? to_single(shown) : static_cast<float>(shown);
}

float shown_span(const quantities::ChannelMeaning& meaning, float recorded) {
  if (!meaning.scaling) return recorded;
  // A span is the distance between the shown values of the number and of 0, so any offset in the
  // scaling cancels.
  return to_single(std::abs(quantities::shown_value(meaning, recorded) - quantities::shown_value(meaning, 0.0)));
}

double recorded_number(const quantities::ChannelMeaning& meaning, double shown) {
  return meaning.scaling ? quantities::recorded_value(meaning, shown) : shown;
}

double recorded_span(const quantities::ChannelMeaning& meaning, double shown) {
  if (!meaning.scaling) return shown;
  // The same offset-free distance, taken in the recorded direction.
  return std::abs(quantities::recorded_value(meaning, shown) - quantities::recorded_value(meaning, 0.0));
}

}  // namespace chart
