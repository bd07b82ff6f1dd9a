/*
 * Checks the `--ship` option. It takes an http or https write URL whole, query included, and
 * refuses a missing, empty, schemeless, other-scheme or blank-containing value. It is also refused
 * beside `--events=off`, and under `BoardUse::none` and `BoardUse::meter`. The meter's usage text
 * leaves the option out, while chartrec's offers it.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "console/usage_error.h"
#include "runner/options.h"

namespace {

runner::HostOptions parsed(std::vector<std::string_view> arguments, runner::BoardUse use = runner::BoardUse::board) {
  return runner::parse_options(arguments, use);
}

// An empty string is the not-shipping default.
TEST(ShipOptions, TakesTheStoresWriteUrl) {
  EXPECT_EQ(parsed({}).ship, "");
  EXPECT_EQ(parsed({"--ship=http://store.lab:8428/write"}).ship, "http://store.lab:8428/write");
  EXPECT_EQ(parsed({"--ship=https://store.lab/write?db=rigs"}).ship, "https://store.lab/write?db=rigs");
}

TEST(ShipOptions, RefusesWhatCannotShip) {
  const std::vector<std::vector<std::string_view>> refused = {
      {"--ship"},
      {"--ship="},
      {"--ship=store.lab:8428/write"},
      {"--ship=file:///etc/passwd"},
      {"--ship=http://store.lab:8428/write x"},
      // The records' wall-clock times come from the events file.
      {"--ship=http://store.lab:8428/write", "--events=off"},
  };
  // The first argument names each case; for the events case that is the ship URL itself.
  for (const auto& arguments : refused) EXPECT_THROW(parsed(arguments), console::UsageError) << arguments[0];
  EXPECT_THROW(parsed({"--ship=http://store.lab:8428/write"}, runner::BoardUse::none), console::UsageError);
}

// The meter keeps no data file, so it has nothing to ship; its help does not
// offer the option either.
TEST(ShipOptions, TheMeterRefusesIt) {
  try {
    parsed({"--ship=http://store.lab:8428/write"}, runner::BoardUse::meter);
    ADD_FAILURE() << "--ship was taken";
  } catch (const console::UsageError& error) {
    // The exact message is checked, so the meter's refusal is told apart from the general ones.
    EXPECT_STREQ(error.what(), "option --ship is not taken: this program keeps no data file");
  }
  // `usage_text` for the meter omits the option, while chartrec's default usage shows
  // "--ship=URL".
  EXPECT_EQ(runner::usage_text("voltmon", {}, runner::BoardUse::meter).find("--ship"), std::string::npos);
  EXPECT_NE(runner::usage_text("chartrec").find("--ship=URL"), std::string::npos);
  // The meter still takes `--events=off`, so the refusal above is about `--ship` alone.
  EXPECT_EQ(parsed({"--events=off"}, runner::BoardUse::meter).events_file, false);
}

}  // namespace
