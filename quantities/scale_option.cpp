/*
 * Parses a "CH:UNIT:GAIN[:OFFSET]" option into one channel's scaling and stores it in a
 * two-channel table. parts_of splits the text at every colon, finite_number reads each number
 * strictly, read_scale checks the count of parts, the channel and the unit, and take_scale writes
 * only what read_scale accepts.
 */
#include "quantities/scale_option.h"

#include <charconv>
#include <cmath>
#include <vector>

#include "quantities/units.h"

namespace quantities {
namespace {

std::vector<std::string_view> parts_of(std::string_view text) {
  std::vector<std::string_view> parts;
  // n colons give n + 1 parts and empty ones are kept: "0:V:" gives "0", "V" and "", and the empty
  // gain then fails in finite_number.
  for (std::size_t colon; (colon = text.find(':')) != std::string_view::npos; text.remove_prefix(colon + 1)) {
    parts.push_back(text.substr(0, colon));
  }
  parts.push_back(text);
  return parts;
}

// A finite number in decimal or exponent form, with an optional sign.
std::optional<double> finite_number(std::string_view text) {
  // from_chars takes a leading '-' but not '+', so one '+' is removed here; "+-1" and "++1" are
  // refused, since without the sign check "+-1" would read as -1.
  const bool plus = text.starts_with('+');
  if (plus) text.remove_prefix(1);
  if (text.empty() || (plus && (text.starts_with('+') || text.starts_with('-')))) return std::nullopt;
  double value = 0.0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be consumed, so "1x" fails; "inf" and "nan" parse but fail isfinite.
  if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

}  // namespace

std::optional<ChannelScale> read_scale(std::string_view text) {
  const std::vector<std::string_view> parts = parts_of(text);
  if (parts.size() != 3 && parts.size() != 4) return std::nullopt;
  if (parts[0] != "0" && parts[0] != "1") return std::nullopt;
  const std::optional<std::string> unit = unit_spelling(parts[1]);
  const std::optional<double> gain = finite_number(parts[2]);
  const std::optional<double> offset = parts.size() == 4 ? finite_number(parts[3]) : 0.0;
  // A gain of -0.0 also compares equal to 0.0 and is refused.
  if (!unit || !gain || *gain == 0.0 || !offset) return std::nullopt;
  return ChannelScale{.channel = parts[0] == "0" ? 0 : 1, .scaling = {*unit, *gain, *offset}};
}

bool take_scale(ChannelScalings& scalings, std::string_view text) {
  const std::optional<ChannelScale> scale = read_scale(text);
  if (!scale) return false;
  // The channel is only 0 or 1 here, so the index stays within both channels.
  scalings[static_cast<std::size_t>(scale->channel)] = scale->scaling;
  return true;
}

}  // namespace quantities
