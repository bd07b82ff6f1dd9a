#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "console/usage_error.h"
#include "runner/options.h"

namespace {

runner::HostOptions parsed(std::vector<std::string_view> arguments, runner::BoardUse use = runner::BoardUse::board) {
  return runner::parse_options(arguments, use);
}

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
  for (const auto& arguments : refused) EXPECT_THROW(parsed(arguments), console::UsageError) << arguments[0];
  EXPECT_THROW(parsed({"--ship=http://store.lab:8428/write"}, runner::BoardUse::none), console::UsageError);
}

}  // namespace
