#pragma once

#include <libsigrok/libsigrok.h>

#include <functional>
#include <span>
#include <vector>

#include "quantities/channel_meaning.h"

namespace platform::sigrok {

// One channel's samples of an analog packet, with what they measure. The
// values are in thousands of the meaning's unit, as board::Reading holds
// them: volts for millivolts, amperes for milliamperes, kilohms for ohms;
// an overload is infinite.
struct ChannelSamples {
  const sr_channel* channel = nullptr;
  const quantities::ChannelMeaning& meaning;
  std::span<const float> values;
};

// What every analog packet says, read the one way the device's session and
// the tests read it: each channel's quantity, unit, flags and digits (a
// meter's switch may change them from one packet to the next) and its
// samples, in the unit the data file records that quantity in.
class AnalogPacketReader {
 public:
  using Take = std::function<void(const ChannelSamples&)>;
  // Calls take for each channel of the packet in its order; false, taking
  // nothing, for a packet libsigrok cannot convert.
  bool read(const sr_datafeed_analog& analog, const Take& take);

 private:
  std::vector<float> packet_values_;
  std::vector<float> channel_values_;
  quantities::ChannelMeaning meaning_;
};

// The meaning of a packet's values once in the recorded unit, and the power
// of ten that takes the device's unit there (3 for volts to millivolts).
struct RecordedMeaning {
  quantities::ChannelMeaning meaning;
  int power_of_ten = 0;
};
RecordedMeaning recorded_meaning(const sr_analog_meaning& meaning, const sr_analog_encoding& encoding);

}  // namespace platform::sigrok
