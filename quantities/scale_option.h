#pragma once

#include <optional>
#include <string_view>

#include "quantities/channel_meaning.h"

namespace quantities {

// A scaling given for one channel.
struct ChannelScale {
  int channel = 0;
  Scaling scaling;
};

// "CH:UNIT:GAIN[:OFFSET]": channel 0 or 1, a unit as unit_spelling takes
// it, a finite gain other than 0 and a finite offset (0 when left out);
// none for anything else.
std::optional<ChannelScale> read_scale(std::string_view text);

// What read_scale takes, for the message that refuses a value.
inline constexpr std::string_view scale_form =
    "CH:UNIT:GAIN[:OFFSET], CH 0 or 1, UNIT up to 8 letters, digits, %, / or _, GAIN a number other than 0";

// Both channels' scalings, each given as CH:UNIT:GAIN[:OFFSET]; a later one
// for a channel replaces an earlier one. Returns false, changing nothing,
// for text read_scale does not take.
bool take_scale(ChannelScalings& scalings, std::string_view text);

}  // namespace quantities
