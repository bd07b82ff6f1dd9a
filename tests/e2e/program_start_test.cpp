#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/temp_dir.h"

#if defined(CHARTREC_BINARY) && defined(VOLTMON_BINARY)

namespace {

struct Program {
  std::string name;
  std::string binary;
};

const std::vector<Program> programs = {{"chartrec", CHARTREC_BINARY}, {"voltmon", VOLTMON_BINARY}};

// What a start that ends before the program runs leaves behind.
struct Outcome {
  int status = -1;
  std::string out;
  std::string err;
};

// Runs the binary with no terminal on any of its standard streams.
Outcome start(const std::string& environment, const Program& program, const std::string& arguments) {
  TempDir dir;
  const std::string command = "env " + environment + " " + program.binary + " " + arguments + " </dev/null >" +
                              dir.path("out") + " 2>" + dir.path("err");
  const int status = std::system(command.c_str());
  Outcome outcome;
  if (WIFEXITED(status)) outcome.status = WEXITSTATUS(status);
  outcome.out = dir.read("out");
  outcome.err = dir.read("err");
  return outcome;
}

const std::string no_display = "-u DISPLAY -u WAYLAND_DISPLAY";
// An X display number at which no server listens.
const std::string dead_display = "-u WAYLAND_DISPLAY DISPLAY=:4093";

TEST(ProgramStart, WithNeitherDisplayNorTerminalAutoSaysWhatIsNeeded) {
  for (const Program& program : programs) {
    const Outcome outcome = start(no_display, program, "");
    EXPECT_EQ(outcome.status, 2) << program.name;
    EXPECT_EQ(outcome.out, "") << program.name;
    EXPECT_EQ(outcome.err, program.name +
                               ": neither a graphical display nor a terminal is reachable here: one of them is "
                               "needed, or --display=headless with --keys\n");
  }
}

// The program's own line is the only one: no display library speaks first.
TEST(ProgramStart, AWindowOnADisplayThatDoesNotAnswerIsOneLine) {
  for (const std::string& environment : {no_display, dead_display}) {
    for (const Program& program : programs) {
      const Outcome outcome = start(environment, program, "--display=window");
      EXPECT_EQ(outcome.status, 2) << program.name << ' ' << environment;
      const std::string first = program.name + ": cannot open a window: no graphical display is reachable";
      EXPECT_TRUE(outcome.err.starts_with(first)) << outcome.err;
      EXPECT_EQ(outcome.err.find('\n'), outcome.err.size() - 1) << outcome.err;
    }
  }
}

// Nobody types in a headless run: without keys to type it could only end
// at once.
TEST(ProgramStart, HeadlessWithoutKeysSaysWhatItNeeds) {
  for (const Program& program : programs) {
    const Outcome outcome = start(no_display, program, "--display=headless");
    EXPECT_EQ(outcome.status, 2) << program.name;
    EXPECT_EQ(outcome.out, "") << program.name;
    EXPECT_EQ(outcome.err, program.name +
                               ": --display=headless needs --keys=SCRIPT, the keys to type, or an option that "
                               "starts without the menu: nobody types in a headless run; see " +
                               program.name + " --help\n");
  }
}

// A headless run leaves no screen to read: an end that is not normal says
// why on standard error, in one line; a normal end says nothing.
TEST(ProgramEnd, AHeadlessEndThatIsNotNormalSaysWhy) {
  struct Case {
    std::string keys;
    int status;
    std::string why;
  };
  const std::vector<Case> cases = {
      {"{Esc}", 0, ""},
      {"{Enter}", 1, "the --keys script ran out, which ends a headless run as Ctrl+Break does\n"},
      {"{Ctrl+Break}x", 1, "Ctrl+Break ended it\n"},
      {"{Enter}/{Enter}x", 1, "Bad file name\n"},
  };
  const Program chartrec = programs.front();
  for (const Case& c : cases) {
    const Outcome outcome = start(no_display, chartrec, "--display=headless --clock=virtual '--keys=" + c.keys + "'");
    EXPECT_EQ(outcome.status, c.status) << c.keys;
    EXPECT_EQ(outcome.err, c.why.empty() ? "" : "chartrec: " + c.why) << c.keys;
  }
}

TEST(ProgramStart, ShortHelpAndVersionOptions) {
  for (const Program& program : programs) {
    const Outcome version = start(no_display, program, "-V");
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, program.name + " " + MODEL627_VERSION + "\n");
    const Outcome help = start(no_display, program, "-h");
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(help.out.starts_with("Usage: " + program.name + " [OPTION]...\n")) << help.out;
    EXPECT_NE(help.out.find("man " + program.name + "\n"), std::string::npos) << help.out;
    EXPECT_EQ(help.err, "");
  }
}

}  // namespace

#endif
