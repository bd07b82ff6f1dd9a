/*
 * Checks the instrument options. --board=sigrok: keeps everything after its prefix as
 * sigrok_device, and --list-devices takes an optional driver spec. Malformed specs, an instrument
 * with a virtual clock, and either option in a program with no board are usage errors; usage_text
 * lists both options only when the program uses a board.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "console/usage_error.h"
#include "runner/options.h"

// --board=sigrok:... and --list-devices, as the command line gives them; the
// device itself is checked against its driver when the program starts.
namespace {

using runner::HostOptions;

HostOptions parse(std::vector<std::string_view> arguments, runner::BoardUse use = runner::BoardUse::board) {
  return runner::parse_options(arguments, use);
}

TEST(InstrumentOptions, AnInstrumentAndTheDeviceListAreTaken) {
  const HostOptions options = parse({"--board=sigrok:demo:samplerate=10:channels=A1"});
  EXPECT_EQ(options.board, runner::BoardChoice::sigrok);
  EXPECT_EQ(options.sigrok_device, "demo:samplerate=10:channels=A1");
  EXPECT_FALSE(options.list_devices);
  // A later --board=sim clears the device text.
  EXPECT_EQ(parse({"--board=sigrok:demo", "--board=sim"}).sigrok_device, "");
  // The bare option sets list_devices to an empty text, unlike the unset value checked above.
  EXPECT_EQ(parse({"--list-devices"}).list_devices, "");
  EXPECT_EQ(parse({"--list-devices=fluke-dmm:conn=/dev/ttyUSB0"}).list_devices, "fluke-dmm:conn=/dev/ttyUSB0");
}

TEST(InstrumentOptions, MalformedOnesAreUsageErrors) {
  // Refused: an empty driver, a bare sigrok, a key with no =, a list of three channels, and a
  // --list-devices spec with no driver.
  const std::vector<std::vector<std::string_view>> cases = {
      {"--board=sigrok:"},
      {"--board=sigrok"},
      {"--board=sigrok:demo:conn"},
      {"--board=sigrok:demo:channels=A0,A1,A2"},
      {"--list-devices=:conn=x"},
      // An instrument samples in real time.
      {"--board=sigrok:demo", "--clock=virtual"},
  };
  for (const auto& arguments : cases) {
    EXPECT_THROW(parse(arguments), console::UsageError) << arguments.front();
  }
}

TEST(InstrumentOptions, AProgramWithoutTheBoardTakesNeither) {
  for (std::string_view option : {"--board=sigrok:demo", "--list-devices"}) {
    EXPECT_THROW(parse({option}, runner::BoardUse::none), console::UsageError) << option;
  }
  const std::string usage = runner::usage_text("chartrec");
  EXPECT_NE(usage.find("--board=sigrok:DRIVER[:KEY=VALUE]..."), std::string::npos);
  EXPECT_NE(usage.find("--list-devices[=DRIVER[:KEY=VALUE]...]"), std::string::npos);
  EXPECT_EQ(runner::usage_text("chartview", {}, runner::BoardUse::none).find("sigrok"), std::string::npos);
}

}  // namespace
