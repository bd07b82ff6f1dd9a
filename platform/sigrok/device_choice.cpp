/*
 * Parses the text after "sigrok:" into a driver name, ordered KEY=VALUE settings and an optional
 * channel list. Any malformed part throws console::UsageError quoting the whole text.
 */
#include "platform/sigrok/device_choice.h"

#include <algorithm>

#include "console/usage_error.h"

namespace platform {
namespace {

// Always yields at least one part: "a::b" gives a, an empty part and b, and an empty text gives
// one empty part, so items.front() below always exists.
std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  for (;;) {
    const std::size_t at = text.find(separator);
    parts.push_back(text.substr(0, at));
    if (at == std::string_view::npos) return parts;
    text.remove_prefix(at + 1);
  }
}

[[noreturn]] void malformed(std::string_view text, const std::string& why) {
  throw console::UsageError("malformed --board=sigrok:" + std::string(text) + " (" + why + ")");
}

std::vector<std::string> channel_names(std::string_view text, std::string_view value) {
  std::vector<std::string> names;
  for (std::string_view name : split(value, ',')) {
    if (name.empty()) malformed(text, "an empty channel name");
    // A channel read twice would wait for samples the device sends once.
    if (std::find(names.begin(), names.end(), name) != names.end()) {
      malformed(text, "channel " + std::string(name) + " given twice");
    }
    names.emplace_back(name);
  }
  // Checked only after every name is read, so a duplicate is reported before a third channel is.
  if (names.size() > most_channels) malformed(text, "at most two channels");
  return names;
}

}  // namespace

DeviceChoice parse_device_choice(std::string_view text) {
  const std::vector<std::string_view> items = split(text, ':');
  DeviceChoice choice{.driver = std::string(items.front()), .settings = {}, .channels = {}, .text = std::string(text)};
  if (choice.driver.empty()) malformed(text, "DRIVER[:KEY=VALUE]...");
  std::vector<std::string_view> keys;
  for (std::size_t i = 1; i < items.size(); ++i) {
    const std::size_t equals = items[i].find('=');
    // An empty key is refused but an empty value is not: "rate=" passes with an empty value.
    if (equals == std::string_view::npos || equals == 0) {
      malformed(text, std::string(1, '\'').append(items[i]).append("' is not KEY=VALUE"));
    }
    const std::string_view key = items[i].substr(0, equals);
    const std::string_view value = items[i].substr(equals + 1);
    // Repeats are refused for every key, channels included.
    if (std::find(keys.begin(), keys.end(), key) != keys.end()) malformed(text, std::string(key) + " given twice");
    keys.push_back(key);
    if (key == "channels") {
      choice.channels = channel_names(text, value);
    } else {
      choice.settings.emplace_back(key, value);
    }
  }
  return choice;
}

}  // namespace platform
