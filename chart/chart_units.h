#pragma once

#include <array>
#include <string>

#include "quantities/channel_meaning.h"

// The units the chart's numbers are shown in. The scales stay in the
// recorded numbers' volts (millivolts / 1000), as the traces are plotted;
// what the legend shows and the keys take is those numbers as the channel
// means them.
namespace chart {

struct ChartUnits {
  // The meaning of the full scales, the vertical index and the scale keys:
  // the recorded channels' own when they mean the same, else channel 0's
  // recorded number unscaled (millivolts for the Model 627).
  quantities::ChannelMeaning axis;
  // Each channel's readout is in its own meaning.
  quantities::ChannelMeanings channels;
  // Some recorded channel's readout is in another unit than the axis': each
  // channel's unit is then shown beside the legend.
  bool per_channel = false;
};

// The chart's units for the channels recorded (true at each one's index).
ChartUnits chart_units(const quantities::ChannelMeanings& meanings, const std::array<bool, 2>& recorded);

// A unit as the chart's text rows print it, in PC characters ("bar", "°C"),
// the Model 627's millivolts as "mv" as the chart always wrote them.
std::string unit_text(const quantities::ChannelMeaning& meaning);

// A recorded number (a reading's or a full scale's millivolts) as the
// meaning shows it, in single precision; the number itself, bit for bit,
// where the meaning has no scaling; an overload is an infinity of its sign
// (quantities::shown_reading), which a readout prints as "OL".
float shown_number(const quantities::ChannelMeaning& meaning, float recorded);
// A vertical index's millivolts as a span in the meaning's shown unit.
float shown_span(const quantities::ChannelMeaning& meaning, float recorded);

// A number typed in the meaning's shown unit as the recorded number; one
// typed as a span (a vertical index) as the recorded span.
double recorded_number(const quantities::ChannelMeaning& meaning, double shown);
double recorded_span(const quantities::ChannelMeaning& meaning, double shown);

}  // namespace chart
