#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

// An instrument as the command line names it after "sigrok:":
// DRIVER[:KEY=VALUE]..., the keys being libsigrok's scan and configuration
// options and our own "channels".
struct DeviceChoice {
  std::string driver;
  // Every KEY=VALUE but channels, in the order given.
  std::vector<std::pair<std::string, std::string>> settings;
  // The device's analog channels that become channels 0 and 1; empty: its
  // first two.
  std::vector<std::string> channels;
  // The whole text as given, to name the device in messages.
  std::string text;
};

// The most channels a program reads.
inline constexpr std::size_t most_channels = 2;

// Reads DRIVER[:KEY=VALUE]...; throws console::UsageError when it is
// malformed (no driver, an item without '=', an empty key, a key given twice,
// more than two channels).
DeviceChoice parse_device_choice(std::string_view text);

}  // namespace platform
