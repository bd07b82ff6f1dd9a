/*
 * Checks parse_device_choice, which splits a colon-separated device spec into a driver, its
 * settings and its channels, and refuses malformed text with a UsageError.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "console/usage_error.h"
#include "platform/sigrok/device_choice.h"

namespace {

using platform::parse_device_choice;
using Settings = std::vector<std::pair<std::string, std::string>>;

TEST(DeviceChoice, ReadsTheDriverItsSettingsInOrderAndItsChannels) {
  const platform::DeviceChoice choice =
      parse_device_choice("uni-t-ut61e:conn=1a86.e008:channels=P1:serialcomm=2400/7o1");
  EXPECT_EQ(choice.driver, "uni-t-ut61e");
  // Settings keep the order they have in the text, and the channels entry is taken out of them
  // into channels.
  EXPECT_EQ(choice.settings, (Settings{{"conn", "1a86.e008"}, {"serialcomm", "2400/7o1"}}));
  EXPECT_EQ(choice.channels, (std::vector<std::string>{"P1"}));
  // text keeps the whole spec as given, with the channels entry still in it.
  EXPECT_EQ(choice.text, "uni-t-ut61e:conn=1a86.e008:channels=P1:serialcomm=2400/7o1");

  const platform::DeviceChoice bare = parse_device_choice("demo");
  EXPECT_EQ(bare.driver, "demo");
  EXPECT_TRUE(bare.settings.empty());
  EXPECT_TRUE(bare.channels.empty());
  // An empty value after '=' is kept as an empty setting, whereas an empty channels list is
  // refused.
  EXPECT_EQ(parse_device_choice("demo:offset=").settings, (Settings{{"offset", ""}}));
}

TEST(DeviceChoice, RefusesAMalformedSpecAsAUsageError) {
  for (const char* text : {"", ":conn=x", "demo:", "demo:conn", "demo:=1", "demo:a=1:a=2", "demo:channels=A0,,A1",
                           "demo:channels=A0,A1,A2", "demo:channels=", "demo:channels=A0,A0"}) {
    EXPECT_THROW(parse_device_choice(text), console::UsageError) << text;
  }
}

}  // namespace
