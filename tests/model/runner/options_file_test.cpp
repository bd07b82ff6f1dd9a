/*
 * Checks options files and how parse_command_line merges them with the command line.
 * options_in_text splits a file's text into one option per line, each kept with its "file:line"
 * place. --options=FILE splices those options in at its own position, so arguments after it
 * override them and arguments before it are overridden. The program's own options go to its
 * ProgramOptions callbacks, and a UsageError raised for a file's line is prefixed with that line's
 * place.
 */
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/usage_error.h"
#include "platform/files/host_file_name.h"
#include "runner/command_line.h"
#include "runner/options_file.h"
#include "tests/temp_dir.h"

namespace {

// A program with two settings options that keeps what it is given.
struct RecordedOptions {
  // The comparator allows string_view lookups; each taken option overwrites the earlier value for
  // its name.
  std::map<std::string, std::string, std::less<>> values;
  // owns claims --file and --averaging; take records them but throws for --averaging=6000, so a
  // program's own error can be seen coming back with the file's place.
  runner::ProgramOptions program() {
    return {
        .owns = [](std::string_view name) { return name == "--file" || name == "--averaging"; },
        .take =
            [this](std::string_view name, std::optional<std::string_view> value) {
              if (name == "--averaging" && value == "6000") throw console::UsageError("option --averaging=6000 is out of range: 1 to 5000");
              values[std::string(name)] = std::string(value.value_or(""));
            },
        .starts_at_once = {},
        .check = {},
        .usage = {},
    };
  }
};

// Returns the UsageError message, or "(no error)" when nothing is thrown, so a missing error fails
// the comparison.
std::string usage_error(const std::function<void()>& parse) {
  try {
    parse();
  } catch (const console::UsageError& error) {
    return error.what();
  }
  return "(no error)";
}

TEST(OptionsFile, OneOptionALineWithCommentsAndBlankLines) {
  const std::vector<runner::PlacedArgument> options =
      runner::options_in_text("# a lab's recorder\n\n  --averaging=10  \r\n\t# --file=old.dat\n--file=run 1.dat", "lab.conf");
  ASSERT_EQ(options.size(), 2u);
  EXPECT_EQ(options[0].text, "--averaging=10");
  EXPECT_EQ(options[0].place, "lab.conf:3");
  EXPECT_EQ(options[1].text, "--file=run 1.dat");
  EXPECT_EQ(options[1].place, "lab.conf:5");
}

TEST(OptionsFile, AnErrorNamesTheFileAndTheLine) {
  struct Case {
    const char* text;
    const char* error;
  };
  const Case cases[] = {
      {"--averaging=10\nrecord\n", "lab.conf:2: 'record' is not a long option (--NAME=VALUE)"},
      {"--options=other.conf\n", "lab.conf:1: --options is not taken inside an options file"},
      {"# fine\n--averaging=6000\n", "lab.conf:2: option --averaging=6000 is out of range: 1 to 5000"},
      {"--display=nowhere\n", "lab.conf:1: unknown display 'nowhere' (auto, window, terminal or headless)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    TempDir dir;
    dir.write("lab.conf", c.text);
    const std::string file = dir.path("lab.conf");
    const std::string argument = "--options=" + file;
    RecordedOptions recorded;
    const std::string error = usage_error([&] {
      const std::vector<std::string_view> arguments = {argument};
      runner::parse_command_line(arguments, runner::BoardUse::board, recorded.program());
    });
    // Each expected message starts with "lab.conf", 8 characters, which are replaced by the real
    // path.
    EXPECT_EQ(error, std::string(c.error).replace(0, 8, file));
  }
  // A file that cannot be read is reported with its path and the system's reason, without a line.
  const std::vector<std::string_view> missing = {"--options=/nonexistent/lab.conf"};
  RecordedOptions recorded;
  EXPECT_EQ(usage_error([&] { runner::parse_command_line(missing, runner::BoardUse::board, recorded.program()); }),
            "cannot read options file /nonexistent/lab.conf: No such file or directory");
}

// The command line after --options wins; the one before it loses.
TEST(OptionsFile, LaterOptionsWin) {
  TempDir dir;
  dir.write("lab.conf", "--averaging=10\n--file=lab.dat\n--display=headless\n");
  const std::string options = "--options=" + dir.path("lab.conf");
  // The order is: early values, then the file's, then --averaging=20; so the display and --file
  // come from the file, and --averaging from after it.
  const std::vector<std::string_view> arguments = {"--file=early.dat", "--display=window", options, "--averaging=20"};
  RecordedOptions recorded;
  const runner::HostOptions host = runner::parse_command_line(arguments, runner::BoardUse::board, recorded.program());
  EXPECT_EQ(host.display, runner::DisplayChoice::headless);
  EXPECT_EQ(recorded.values.at("--averaging"), "20");
  EXPECT_EQ(recorded.values.at("--file"), "lab.dat");
}

// The program gets its values in PC characters, as typed at its prompts.
TEST(OptionsFile, ProgramValuesComeInPcCharacters) {
  // pc_text_in_codeset converts text from the named codeset to PC characters; the same name given
  // as UTF-8 bytes and as ISO-8859-1 bytes gives the same result.
  EXPECT_EQ(platform::pc_text_in_codeset("Gr\xC3\xBC\xC3\x9F" "e.dat", "UTF-8"), "Gr\x81\xE1" "e.dat");
  EXPECT_EQ(platform::pc_text_in_codeset("Gr\xFC\xDF" "e.dat", "ISO-8859-1"), "Gr\x81\xE1" "e.dat");
  EXPECT_EQ(platform::pc_text_in_codeset("plain.dat", "UTF-8"), "plain.dat");
  // A character no PC character shows, and bytes that are not UTF-8.
  EXPECT_EQ(platform::pc_text_in_codeset("\xE2\x82\xAC.dat", "UTF-8"), std::nullopt);
  EXPECT_EQ(platform::pc_text_in_codeset("\xFF.dat", "UTF-8"), std::nullopt);
}

}  // namespace
