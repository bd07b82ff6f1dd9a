/*
 * Checks the start-up options of the recorder and the meter against what their menu entries take.
 * The taken helper runs one option's take function on default options. It returns them, or on a
 * UsageError it checks the message and returns none. Tables of cases then say, for each value,
 * whether it is taken and what it stores. Further tests run the recorder twice, once with options
 * and once with the keys that set the same values, and compare the screens or data files they
 * leave.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "chartrec/chartrec.h"
#include "chartrec/interval_entry.h"
#include "chartrec/start_options.h"
#include "console/usage_error.h"
#include "tests/chartrec_scenario.h"
#include "voltmon/start_options.h"

namespace {

using chartrec_testing::ChartrecMachine;
using chartrec_testing::End;

// What an option made of the start-up values, or none when it refused.
template <typename Options>
std::optional<Options> taken(const std::string& name, const std::string& value,
                             void (*take)(Options&, std::string_view, std::optional<std::string_view>)) {
  // Starts from default options each time, so a check sees only what this one option changed.
  Options options;
  try {
    // An exception other than UsageError passes out of the helper and fails the test.
    take(options, name, value);
  } catch (const console::UsageError& error) {
    // The refusal names the option and says its range.
    EXPECT_NE(std::string(error.what()).find(name), std::string::npos) << error.what();
    // Every refusal in the tables must carry this phrase, whatever its reason.
    EXPECT_NE(std::string(error.what()).find("out of range: "), std::string::npos) << error.what();
    return std::nullopt;
  }
  return options;
}

std::optional<chartrec::StartOptions> recorder(const std::string& name, const std::string& value) {
  return taken<chartrec::StartOptions>(name, value, chartrec::take_start_option);
}

std::optional<voltmon::StartOptions> meter(const std::string& name, const std::string& value) {
  return taken<voltmon::StartOptions>(name, value, voltmon::take_start_option);
}

// Each value is taken or refused as its menu entry or key takes it, and
// stores what the entry stores.
TEST(StartOptions, EachValueAsItsMenuEntryTakesIt) {
  using Check = std::function<bool(const chartrec::StartOptions&)>;
  struct Case {
    const char* name;
    const char* value;
    Check stored;  // none: refused
  };
  // Each factory takes the expected value and returns a check that compares the stored options
  // with it.
  const auto averaging = [](int n) { return [n](const chartrec::StartOptions& o) { return o.settings.averaging_count == n; }; };
  const auto timing = [](float interval, float rate) {
    return [interval, rate](const chartrec::StartOptions& o) {
      // Floats are compared exactly, so each expected value must be worked out the same way the
      // option stores it.
      return o.settings.plot_interval == interval && o.settings.plot_rate == rate;
    };
  };
  const auto address = [](int a) { return [a](const chartrec::StartOptions& o) { return o.base_address == a; }; };
  const auto scales = [](float plus, float minus, float vertical, float horizontal) {
    return [=](const chartrec::StartOptions& o) {
      const chart::Scales& s = o.settings.scales;
      return s.positive_full_scale == plus && s.negative_full_scale == minus && s.vertical_index == vertical &&
             s.horizontal_index == horizontal;
    };
  };
  const auto channels = [](bool zero, bool one) {
    return [=](const chartrec::StartOptions& o) { return o.settings.channel_on == std::array<bool, 2>{zero, one}; };
  };
  const auto scaled = [](std::optional<quantities::Scaling> zero, std::optional<quantities::Scaling> one) {
    return [=](const chartrec::StartOptions& o) { return o.settings.scalings == quantities::ChannelScalings{zero, one}; };
  };
  // Interval 0 stores this minimum. Each rate is checked as the reciprocal worked in double and
  // narrowed to float.
  const float minimum = static_cast<float>(chartrec::minimum_interval);
  // Whole-number options round halves to the even neighbour: averaging 2.5 stores 2 and 3.5 stores
  // 4, and address 12.5 stores 12 and 13.5 stores 14; averaging 0.4 rounds to 0 and is refused.
  // Full-scale values are given in millivolts and stored in volts, so 2500 gives 2.5. The vertical
  // index is divided by 1000, so 250 gives 0.25. A scale is channel:unit:factor with an optional
  // offset that defaults to 0. Seven-digit strings of zeros and ones are read apart from plain
  // numbers, as the address cases show.
  const Case cases[] = {
      {"--averaging", "1", averaging(1)},
      {"--averaging", "5000", averaging(5000)},
      {"--averaging", "2.5", averaging(2)},
      {"--averaging", "3.5", averaging(4)},
      {"--averaging", "5001", nullptr},
      {"--averaging", "0", nullptr},
      {"--averaging", "-3", nullptr},
      {"--averaging", "0.4", nullptr},
      {"--averaging", "", nullptr},
      {"--averaging", "many", nullptr},
      {"--averaging", "40000", nullptr},
      {"--interval", "0", timing(minimum, static_cast<float>(1.0 / static_cast<double>(minimum)))},
      {"--interval", "0.5", timing(0.5f, 2.0f)},
      {"--interval", "2", timing(2.0f, 0.5f)},
      {"--interval", "0.01", timing(0.01f, static_cast<float>(1.0 / static_cast<double>(0.01f)))},
      {"--interval", "-0.1", timing(-0.1f, static_cast<float>(1.0 / static_cast<double>(-0.1f)))},
      {"--interval", "1E-39", nullptr},
      {"--interval", "1E39", nullptr},
      {"--interval", "soon", nullptr},
      {"--rate", "10", timing(0.1f, 10.0f)},
      {"--rate", "2", timing(0.5f, 2.0f)},
      {"--rate", "0", nullptr},
      {"--rate", "-1", nullptr},
      {"--channels", "0", channels(true, false)},
      {"--channels", "1", channels(false, true)},
      {"--channels", "0,1", channels(true, true)},
      {"--channels", "1,0", nullptr},
      {"--channels", "2", nullptr},
      {"--address", "560", address(560)},
      {"--address", "0x230", address(560)},
      {"--address", "0X300", address(768)},
      {"--address", "0111001", address(560)},
      {"--address", "1111111", address(0)},
      {"--address", "0000000", nullptr},
      {"--address", "0000560", nullptr},
      {"--address", "12.5", address(12)},
      {"--address", "13.5", address(14)},
      {"--address", "-1", address(-1)},
      {"--address", "12345", nullptr},
      {"--address", "port", nullptr},
      {"--address", "0x8000", nullptr},
      {"--address", "0x-1", nullptr},
      {"--full-scale", "2500,-5000", scales(2.5f, -5.0f, 1.0f, 0.0f)},
      {"--full-scale", "5000,4999", scales(5.0f, 4.999f, 1.0f, 0.0f)},
      {"--full-scale", "-6000,-7000", scales(-6.0f, -7.0f, 1.0f, 0.0f)},
      {"--full-scale", "5000,5000", nullptr},
      {"--full-scale", "1a,2", nullptr},
      {"--full-scale", "5000", nullptr},
      {"--full-scale", ",-5000", nullptr},
      {"--vertical-index", "250", scales(5.0f, -5.0f, 0.25f, 0.0f)},
      {"--vertical-index", "0", nullptr},
      {"--vertical-index", "-1", nullptr},
      {"--horizontal-index", "30", scales(5.0f, -5.0f, 1.0f, 30.0f)},
      {"--horizontal-index", "7.5", scales(5.0f, -5.0f, 1.0f, 7.5f)},
      {"--horizontal-index", "0", nullptr},
      {"--scale", "0:bar:20", scaled(quantities::Scaling{"bar", 20.0, 0.0}, std::nullopt)},
      {"--scale", "1:mA:4:-1.5", scaled(std::nullopt, quantities::Scaling{"mA", 4.0, -1.5})},
      {"--scale", "1:bar:0", nullptr},
      {"--scale", "2:bar:20", nullptr},
      {"--scale", "0:bar", nullptr},
  };
  // ASSERT ends the test at the first case whose taken-or-refused outcome differs, so a check
  // never runs on options that are absent.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + "=" + c.value);
    const std::optional<chartrec::StartOptions> options = recorder(c.name, c.value);
    ASSERT_EQ(options.has_value(), c.stored != nullptr);
    if (options) {
      EXPECT_TRUE(c.stored(*options));
    }
  }

  using MeterCheck = std::function<bool(const voltmon::StartOptions&)>;
  struct MeterCase {
    const char* name;
    const char* value;
    MeterCheck stored;
  };
  const auto points = [](int n) { return [n](const voltmon::StartOptions& o) { return o.points_to_average == n; }; };
  const auto code = [](int n) { return [n](const voltmon::StartOptions& o) { return o.digital_output_code == n; }; };
  // The meter's own table. Points round like averaging, with 1 to 32767 taken. The output code
  // keeps its remainder by 16, so 20 gives 4 and -1 gives 15. The input ranges store 0 or 128.
  const MeterCase meter_cases[] = {
      {"--points", "1", points(1)},
      {"--points", "32767", points(32767)},
      {"--points", "2.5", points(2)},
      {"--points", "0", nullptr},
      {"--points", "-5", nullptr},
      {"--points", "32768", nullptr},
      {"--output-code", "3", code(3)},
      {"--output-code", "20", code(4)},
      {"--output-code", "16", code(0)},
      {"--output-code", "-1", code(15)},
      {"--output-code", "99999", nullptr},
      {"--channel", "1", [](const voltmon::StartOptions& o) { return o.input_channel == 1; }},
      {"--channel", "2", nullptr},
      {"--input-range", "unipolar", [](const voltmon::StartOptions& o) { return o.input_mode == 0; }},
      {"--input-range", "bipolar", [](const voltmon::StartOptions& o) { return o.input_mode == 128; }},
      {"--input-range", "5V", nullptr},
      {"--address", "0x230", [](const voltmon::StartOptions& o) { return o.base_address == 560; }},
      {"--scale", "1:degC:100:-50",
       [](const voltmon::StartOptions& o) {
         // A scale for channel 1 leaves channel 0 without one.
         return o.scalings == quantities::ChannelScalings{std::nullopt, quantities::Scaling{"degC", 100.0, -50.0}};
       }},
      {"--scale", "1:degC:x", nullptr},
  };
  for (const MeterCase& c : meter_cases) {
    SCOPED_TRACE(std::string(c.name) + "=" + c.value);
    const std::optional<voltmon::StartOptions> options = meter(c.name, c.value);
    ASSERT_EQ(options.has_value(), c.stored != nullptr);
    if (options) {
      EXPECT_TRUE(c.stored(*options));
    }
  }
}

// The first menu after start-up with the options, and the menu after the
// same value is typed at its entry: the same screen.
TEST(StartOptions, TheMenuShowsWhatItsEntryWouldHaveStored) {
  struct Case {
    const char* name;
    const char* value;
    const char* keys;  // typed at the menu to store the same
  };
  // A rate of 4 is matched by typing an interval of 0.25, and an interval of 0 by an empty
  // interval entry.
  const Case cases[] = {
      {"--interval", "2", "22{Enter}"},
      {"--interval", "0", "2{Enter}"},
      {"--rate", "4", "20.25{Enter}"},
      {"--averaging", "2.5", "32.5{Enter}"},
      {"--channels", "0,1", "1"},
      {"--channels", "1", "01"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + "=" + c.value);
    chartrec::StartOptions options;
    // Each value here is taken, so no UsageError is expected.
    chartrec::take_start_option(options, c.name, c.value);
    // With no keys, the screen compared is the first menu drawn after start-up.
    ChartrecMachine with_option("");
    with_option.run([&] { chartrec::run_chartrec(with_option.console, with_option.ports, events::no_listener(), options); });
    ChartrecMachine typed(c.keys);
    typed.run([&] { chartrec::run_chartrec(typed.console, typed.ports, events::no_listener()); });
    // All 25 rows must match, so a value shown differently anywhere fails the case.
    for (int row = 1; row <= 25; ++row) EXPECT_EQ(with_option.row(row), typed.row(row)) << "row " << row;
  }
}

// A recording started at once writes the file that the menu's start writes
// with the same settings, byte for byte; E then goes back to the menu.
TEST(StartOptions, RecordWritesWhatTheMenusStartWrites) {
  // Both runs read the same simulated signals on two channels, so equal settings must give equal
  // data.
  const std::string wiring = "ch0=sine:2:0.5,ch1=triangle:1:0.2";
  // This run starts its recording from the menu by keys, records for thirty seconds of script
  // time, then leaves with E and Esc.
  ChartrecMachine menu("1{Enter}data.txt{Enter}{wait 30}E{Esc}", wiring);
  menu.run([&] { chartrec::run_chartrec(menu.console, menu.ports, events::no_listener()); });

  chartrec::StartOptions options;
  // Each option text is split at its first '=' into name and value, as on a command line.
  for (const char* option : {"--channels=0,1", "--file=data.txt"}) {
    const std::string text = option;
    chartrec::take_start_option(options, text.substr(0, text.find('=')), text.substr(text.find('=') + 1));
  }
  // --record takes no value, hence nullopt.
  chartrec::take_start_option(options, "--record", std::nullopt);
  // No start keys are needed: --record begins recording at once, and E returns to the menu.
  ChartrecMachine at_once("{wait 30}E", wiring);
  at_once.run([&] { chartrec::run_chartrec(at_once.console, at_once.ports, events::no_listener(), options); });

  EXPECT_EQ(menu.end, End::program_end);
  // The script ran out in the menu that E came back to.
  EXPECT_EQ(at_once.end, End::user_break);
  EXPECT_NE(at_once.row(6).find("627 CONFIGURATION MENU"), std::string::npos);
  // More than fifty records make the byte-for-byte comparison cover a real recording, not an empty
  // file.
  ASSERT_GT(chartrec_testing::records(menu.data_file()).size(), 50u);
  EXPECT_EQ(at_once.data_file(), menu.data_file());
}

TEST(StartOptions, FileNeedsRecord) {
  chartrec::StartOptions options;
  // Leading and trailing spaces are trimmed from the name; the inner space stays.
  chartrec::take_start_option(options, "--file", " run 1.dat ");
  EXPECT_EQ(options.data_file, "run 1.dat");
  // A file without --record is refused only by the check over all options, not when --file is
  // taken.
  EXPECT_THROW(chartrec::check_start_options(options), console::UsageError);
  chartrec::take_start_option(options, "--record", std::nullopt);
  EXPECT_NO_THROW(chartrec::check_start_options(options));
}

}  // namespace
