/*
 * Checks parse_options for the host's own options: defaults, each accepted choice, the refusals
 * and usage_text. Values are matched exactly in lowercase, a repeated option keeps its last value,
 * and each bad argument throws UsageError. With BoardUse::none only --board and --sim are refused,
 * and usage_text leaves them out of its listing, along with the start-up values note.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "runner/options.h"
#include "console/usage_error.h"

namespace {

using runner::HostOptions;

// Uses the default board use of parse_options.
HostOptions parse(std::vector<std::string_view> arguments) { return runner::parse_options(arguments); }

TEST(HostOptions, DefaultsWithoutArguments) {
  const HostOptions options = parse({});
  EXPECT_EQ(options.display, runner::DisplayChoice::automatic);
  EXPECT_EQ(options.chart, platform::ChartChoice::automatic);
  EXPECT_EQ(options.board, runner::BoardChoice::sim);
  EXPECT_EQ(options.clock, runner::ClockChoice::real);
  EXPECT_FALSE(options.virtual_start);
  EXPECT_FALSE(options.key_script);
  EXPECT_TRUE(options.screen_dump.empty());
  EXPECT_FALSE(options.help);
  EXPECT_FALSE(options.version);
}

TEST(HostOptions, GoodCommandLines) {
  // --sim's value keeps its own = and commas, and --clock=virtual: takes a start time as
  // YYYY-MM-DDTHH:MM:SS.cc, split into fields with hundredths last.
  const HostOptions options = parse({"--display=headless", "--board=ports", "--sim=base=768,clock=224k",
                                     "--clock=virtual:2001-12-31T23:59:59.99", "--keys=1{Enter}",
                                     "--screen-dump=out/final", "--help", "--version"});
  EXPECT_EQ(options.display, runner::DisplayChoice::headless);
  EXPECT_EQ(options.board, runner::BoardChoice::ports);
  EXPECT_EQ(options.sim_wiring, "base=768,clock=224k");
  EXPECT_EQ(options.clock, runner::ClockChoice::virtual_time);
  ASSERT_TRUE(options.virtual_start);
  EXPECT_EQ(options.virtual_start->year, 2001);
  EXPECT_EQ(options.virtual_start->month, 12);
  EXPECT_EQ(options.virtual_start->day, 31);
  EXPECT_EQ(options.virtual_start->hour, 23);
  EXPECT_EQ(options.virtual_start->minute, 59);
  EXPECT_EQ(options.virtual_start->second, 59);
  EXPECT_EQ(options.virtual_start->hundredth, 99);
  EXPECT_EQ(options.key_script, "1{Enter}");
  EXPECT_EQ(options.screen_dump, "out/final");
  EXPECT_TRUE(options.help);
  EXPECT_TRUE(options.version);
}

TEST(HostOptions, ShortHelpAndVersion) {
  EXPECT_TRUE(parse({"-h"}).help);
  EXPECT_FALSE(parse({"-h"}).version);
  EXPECT_TRUE(parse({"-V"}).version);
  EXPECT_FALSE(parse({"-V"}).help);
}

TEST(HostOptions, EachDisplayAndClockChoice) {
  EXPECT_EQ(parse({"--display=auto"}).display, runner::DisplayChoice::automatic);
  EXPECT_EQ(parse({"--display=window"}).display, runner::DisplayChoice::window);
  EXPECT_EQ(parse({"--display=terminal"}).display, runner::DisplayChoice::terminal);
  EXPECT_EQ(parse({"--chart=auto"}).chart, platform::ChartChoice::automatic);
  EXPECT_EQ(parse({"--chart=sixel"}).chart, platform::ChartChoice::sixel);
  // --chart=text is taken here together with a terminal display.
  EXPECT_EQ(parse({"--chart=text", "--display=terminal"}).chart, platform::ChartChoice::text);
  EXPECT_EQ(parse({"--clock=virtual"}).clock, runner::ClockChoice::virtual_time);
  // A bare --clock=virtual sets no start time.
  EXPECT_FALSE(parse({"--clock=virtual"}).virtual_start);
  // A later --clock=real overrides the earlier virtual clock.
  EXPECT_EQ(parse({"--clock=virtual:2000-01-01T00:00:00.00", "--clock=real"}).clock, runner::ClockChoice::real);
  // An empty key script is taken, unlike an empty --screen-dump.
  EXPECT_EQ(parse({"--keys="}).key_script, "");
  // 2000 is a leap year, so February 29 is taken.
  EXPECT_TRUE(parse({"--clock=virtual:2000-02-29T12:00:00.00"}).virtual_start);
}

TEST(HostOptions, BadCommandLinesAreUsageErrors) {
  // Refused: unknown options and bare words, short options other than -h and -V or the two
  // combined, values given to flags, missing or empty values where one is needed, values in the
  // wrong case, and start times that lack the colon, the T or the hundredths, that fall outside
  // the calendar (month 13, February 29 in 1999, April 31, hour 24, minute or second 60), that
  // have year 1979 or 2100, or that hold a letter in a field.
  const std::vector<std::vector<std::string_view>> bad = {
      {"--frobnicate"},
      {"chartrec"},
      {"-H"},
      {"-v"},
      {"-hV"},
      {"-h=1"},
      {"--display"},
      {"--display=x11"},
      {"--display=Headless"},
      {"--chart"},
      {"--chart="},
      {"--chart=braille"},
      {"--chart=Text"},
      {"--board=real"},
      {"--board="},
      {"--sim"},
      {"--clock=fast"},
      {"--clock=virtual:"},
      {"--clock=virtual2000-01-01T00:00:00.00"},
      {"--clock=virtual:2000-01-01"},
      {"--clock=virtual:2000-01-01T00:00:00"},
      {"--clock=virtual:2000-01-01 00:00:00.00"},
      {"--clock=virtual:2000-13-01T00:00:00.00"},
      {"--clock=virtual:1999-02-29T00:00:00.00"},
      {"--clock=virtual:2000-04-31T00:00:00.00"},
      {"--clock=virtual:2000-01-01T24:00:00.00"},
      {"--clock=virtual:2000-01-01T00:60:00.00"},
      {"--clock=virtual:2000-01-01T00:00:60.00"},
      {"--clock=virtual:1979-12-31T00:00:00.00"},
      {"--clock=virtual:2100-01-01T00:00:00.00"},
      {"--clock=virtual:2000-01-0aT00:00:00.00"},
      {"--keys"},
      {"--screen-dump"},
      {"--screen-dump="},
      {"--help=yes"},
      {"--version=2"},
  };
  for (const auto& arguments : bad) {
    // The first argument names the failing case.
    EXPECT_THROW(parse(arguments), console::UsageError) << arguments.front();
  }
}

// A program without the board takes every host option but the board's.
TEST(HostOptions, ProgramWithoutTheBoardRefusesOnlyTheBoardOptions) {
  // The bare --board and --sim get the same message as their valued forms, so the board check
  // comes before any value is read.
  for (std::string_view option : {"--board=sim", "--board=ports", "--board", "--sim=base=768", "--sim"}) {
    const std::vector<std::string_view> arguments{"--display=headless", option};
    try {
      runner::parse_options(arguments, runner::BoardUse::none);
      ADD_FAILURE() << option << " was taken";
    } catch (const console::UsageError& error) {
      // The message names only the part before the =.
      const std::string name(option.substr(0, option.find('=')));
      EXPECT_EQ(error.what(), "option " + name + " is not taken: this program uses no board");
    }
  }
  // Every other host option is taken unchanged.
  const std::vector<std::string_view> taken{"--display=headless", "--chart=text", "--clock=virtual", "--keys=E",
                                            "--screen-dump=end"};
  const HostOptions options = runner::parse_options(taken, runner::BoardUse::none);
  EXPECT_EQ(options.display, runner::DisplayChoice::headless);
  EXPECT_EQ(options.chart, platform::ChartChoice::text);
  EXPECT_EQ(options.clock, runner::ClockChoice::virtual_time);
  EXPECT_EQ(options.key_script, "E");
  EXPECT_EQ(options.screen_dump, "end");
}

TEST(HostOptions, UsageListsEveryOption) {
  // The text starts with the program's name and lists each option's full form, the manual page,
  // and the note on settings starting from their start-up values.
  const std::string usage = runner::usage_text("voltmon");
  EXPECT_TRUE(usage.starts_with("Usage: voltmon "));
  for (std::string_view option : {"--display=auto|window|terminal|headless", "--chart=auto|sixel|text",
                                  "--board=sim|ports", "--sim=WIRING",
                                  "--clock=real|virtual[:YYYY-MM-DDTHH:MM:SS.cc]", "--keys=SCRIPT",
                                  "--screen-dump=FILE", "-h, --help", "-V, --version", "man voltmon",
                                  "own settings always start from their start-up values"}) {
    EXPECT_NE(usage.find(option), std::string::npos) << option;
  }
}

TEST(HostOptions, UsageWithoutTheBoardListsNoBoardOptions) {
  // The second argument adds the operand text after [OPTION]... and a description that comes right
  // after the first line.
  const std::string usage = runner::usage_text("chartview", {" FILE", "Shows a file.\n\n"}, runner::BoardUse::none);
  EXPECT_TRUE(usage.starts_with("Usage: chartview [OPTION]... FILE\nShows a file.\n\n")) << usage;
  for (std::string_view option : {"--display=auto|window|terminal|headless", "--chart=auto|sixel|text",
                                  "--clock=real|virtual", "--keys=SCRIPT", "--screen-dump=FILE", "-h, --help", "man chartview"}) {
    EXPECT_NE(usage.find(option), std::string::npos) << option;
  }
  for (std::string_view absent : {"--board", "--sim", "start-up values"}) {
    EXPECT_EQ(usage.find(absent), std::string::npos) << absent;
  }
}

}  // namespace
