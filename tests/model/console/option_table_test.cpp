/*
 * Checks take_option, which finds an option by long or short name in a table of Option rows and
 * passes its value to the row's read callback. It also checks option_lines, which formats the
 * help. Taken builds a table of three rows, one of each value kind, whose callbacks record every
 * value they get.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "console/option_table.h"
#include "console/usage_error.h"

namespace {

using console::OptionValue;

struct Taken {
  std::vector<std::string> values;
  std::vector<console::Option> table() {
    // keep captures this, so the table's callbacks need the Taken object to stay alive.
    const auto keep = [this](std::string_view value) { values.emplace_back(value); };
    return {
        {.name = "--flag", .value = OptionValue::none, .help = "a flag", .read = keep, .short_name = "-f"},
        {.name = "--file", .argument = "FILE", .help = "a file", .default_value = "none", .read = keep},
        {.name = "--serve", .argument = "[ADDRESS:]PORT", .value = OptionValue::optional, .help = "x", .read = keep},
    };
  }
};

// Returns the UsageError text, or "(taken)" if the option was accepted.
std::string refusal(std::string_view name, std::optional<std::string_view> value) {
  Taken taken;
  try {
    console::take_option(taken.table(), name, value);
  } catch (const console::UsageError& error) {
    return error.what();
  }
  return "(taken)";
}

TEST(OptionTable, EachRowTakesItsValueAsItsKindSays) {
  Taken taken;
  const std::vector<console::Option> table = taken.table();
  // An option taking no value, or an optional one left out, passes an empty string. "--files"
  // matches no row, so take_option returns false instead of throwing.
  EXPECT_TRUE(console::take_option(table, "-f", std::nullopt));
  EXPECT_TRUE(console::take_option(table, "--file", "a b"));
  EXPECT_TRUE(console::take_option(table, "--serve", std::nullopt));
  EXPECT_TRUE(console::take_option(table, "--serve", "0"));
  EXPECT_FALSE(console::take_option(table, "--files", "x"));
  EXPECT_EQ(taken.values, (std::vector<std::string>{"", "a b", "", "0"}));
  EXPECT_EQ(refusal("--flag", "on"), "option --flag takes no value");
  EXPECT_EQ(refusal("--file", std::nullopt), "option --file needs a value");
}

TEST(OptionTable, HelpShowsEachTagAndWrapsItsHelpWithItsDefault) {
  Taken taken;
  std::vector<console::Option> table = taken.table();
  table[1].help = std::string(20, 'a') + " " + std::string(30, 'b') + " " + std::string(10, 'c');
  // Help starts at column 25, and a tag as long as --serve's puts it on the next line. A word that
  // would make the line too long wraps to an indented line, and the default is appended as
  // "(default none)"; an optional argument shows in brackets.
  EXPECT_EQ(console::option_lines(table),
            "  -f, --flag            a flag\n"
            "  --file=FILE           " + std::string(20, 'a') + " " + std::string(30, 'b') + "\n" +
            std::string(24, ' ') + std::string(10, 'c') + " (default none)\n"
            "  --serve[=[ADDRESS:]PORT]\n" +
            std::string(24, ' ') + "x\n");
}

}  // namespace
