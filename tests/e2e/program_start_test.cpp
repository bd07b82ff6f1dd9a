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
