/*
 * Checks the --events and --alarm options. parse_options reads them into HostOptions, keeping the
 * last --events and every --alarm in the order given; it refuses bad values with a one-line
 * UsageError, and refuses both options outright when the program uses no board.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "runner/options.h"
#include "console/usage_error.h"

namespace {

runner::HostOptions parse(std::vector<std::string_view> arguments) { return runner::parse_options(arguments); }

TEST(EventsOptions, EventsFileOnByDefaultAndSwitchedByTheLastOption) {
  EXPECT_TRUE(parse({}).events_file);
  EXPECT_FALSE(parse({"--events=off"}).events_file);
  // The last --events wins: off followed by on ends on.
  EXPECT_TRUE(parse({"--events=off", "--events=on"}).events_file);
}

TEST(EventsOptions, AlarmsAreKeptInTheOrderGiven) {
  // Alarms are stored in command-line order, not sorted by channel; fields are
  // CHANNEL:kind:threshold[:hysteresis].
  const runner::HostOptions options = parse({"--alarm=1:below:-200:5", "--alarm=0:above:2500"});
  ASSERT_EQ(options.alarms.size(), 2u);
  EXPECT_EQ(options.alarms[0].channel, 1);
  EXPECT_EQ(options.alarms[0].kind, events::AlarmKind::below);
  EXPECT_EQ(options.alarms[0].threshold_millivolts, -200.0f);
  EXPECT_EQ(options.alarms[0].hysteresis_millivolts, 5.0f);
  EXPECT_EQ(options.alarms[1].channel, 0);
  EXPECT_EQ(options.alarms[1].threshold_millivolts, 2500.0f);
  EXPECT_TRUE(parse({}).alarms.empty());
}

TEST(EventsOptions, BadValuesAreUsageErrorsOfOneLine) {
  // Refused: a bare or empty option, a value other than on or off, channel 2, a negative
  // hysteresis, and a kind other than above or below.
  const std::vector<std::vector<std::string_view>> bad = {
      {"--events"}, {"--events=no"}, {"--events="}, {"--alarm"}, {"--alarm="}, {"--alarm=2:above:100"},
      {"--alarm=0:above:100:-1"}, {"--alarm=0:rising:100"},
  };
  for (const auto& arguments : bad) {
    try {
      parse(arguments);
      ADD_FAILURE() << arguments.front() << " was taken";
    } catch (const console::UsageError& error) {
      // Only the message's shape is checked here: it must hold no newline.
      EXPECT_EQ(std::string(error.what()).find('\n'), std::string::npos) << error.what();
    }
  }
}

TEST(EventsOptions, ProgramWithoutTheBoardRefusesThem) {
  for (std::string_view option : {"--events=off", "--alarm=0:above:100"}) {
    const std::vector<std::string_view> arguments{option};
    try {
      runner::parse_options(arguments, runner::BoardUse::none);
      ADD_FAILURE() << option << " was taken";
    } catch (const console::UsageError& error) {
      // The message names the option without its value, so "--alarm=0:above:100" is reported as
      // --alarm.
      const std::string name(option.substr(0, option.find('=')));
      EXPECT_EQ(error.what(), "option " + name + " is not taken: this program makes no recordings");
    }
  }
}

TEST(EventsOptions, UsageListsThem) {
  const std::string usage = runner::usage_text("chartrec");
  EXPECT_NE(usage.find("--events=on|off"), std::string::npos);
  EXPECT_NE(usage.find("--alarm=CHANNEL:above|below:MILLIVOLTS[:HYSTERESIS]"), std::string::npos);
}

}  // namespace
