#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <variant>
#include <vector>

#include "board/port_io.h"
#include "console/console.h"
#include "console/fault.h"
#include "runner/app.h"
#include "platform/ports/port_privileges.h"
#include "tests/temp_dir.h"

namespace {

using testing::internal::CaptureStderr;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStderr;
using testing::internal::GetCapturedStdout;

// What the stand-in programs saw; they are plain functions, as the real ones.
int bodies_run = 0;
// Keys read_keys_forever has taken, in order; it outlives each test, so a test clears it before
// its run.
std::string seen_keys;

// end_program must not return here, since a [[noreturn]] function may not return to its caller.
[[noreturn]] void print_and_end(console::Console& console, board::PortIo&, events::ProgramEvents&, board::Instrument*) {
  ++bodies_run;
  console.print_text("hello", console::Ending::line_end);
  console.end_program();
}

// Ends as a program does that cannot go on: quietly, but failed.
[[noreturn]] void print_and_fail(console::Console& console, board::PortIo&, events::ProgramEvents&, board::Instrument*) {
  ++bodies_run;
  console.print_text("cannot go on", console::Ending::line_end);
  // Passing failure makes the run's status 1 and, headless, puts the printed line on standard
  // error, as the failure test below checks.
  console.end_program(console::ProgramOutcome::failure);
}

[[noreturn]] void overflow(console::Console& console, board::PortIo&, events::ProgramEvents&, board::Instrument*) {
  ++bodies_run;
  console.print_text("working");
  // The fault leaves the body by exception; the runner turns it into a fault report on screen and
  // status 1.
  throw console::Fault(console::fault_message::overflow);
}

// Reads keys until the host ends the program.
[[noreturn]] void read_keys_forever(console::Console& console, board::PortIo&, events::ProgramEvents&, board::Instrument*) {
  ++bodies_run;
  // The loop has no exit of its own; it ends only when wait_key, with the key script used up, ends
  // the program as a break.
  for (;;) seen_keys += console.wait_key().as_character();
}

// Shows the date before and after one idle step, and what the ports answer.
[[noreturn]] void show_date_and_ports(console::Console& console, board::PortIo& ports, events::ProgramEvents&, board::Instrument*) {
  ++bodies_run;
  console.print_text(console.today_text(), console::Ending::line_end);
  // With the clock started a hundredth of a second before midnight, this one idle step moves the
  // date on a day.
  console.idle();
  console.print_text(console.today_text(), console::Ending::line_end);
  // No simulated board answers at port 999, so the read shows what an empty port gives.
  console.print_integer(ports.read_port(999), console::Ending::line_end);
  console.end_program();
}

// A program of the console alone.
[[noreturn]] void print_without_board(console::Console& console) {
  ++bodies_run;
  console.print_text("no board", console::Ending::line_end);
  console.end_program();
}

// The name becomes argv[0] and the prefix of every message the runner prints, as the tests below
// check.
const console::ProgramIdentity meter{"voltmon", false, false};
const console::ProgramIdentity recorder{"chartrec", true, true};
const console::ProgramIdentity viewer{"chartview", true, true};

struct RunResult {
  int status = -1;
  std::string out;
  std::string err;
};

// Runs body under identity with the given options. The strings in arguments own the characters
// that argv points at, so they must stay alive and unmoved until run_program returns; the name is
// inserted before any pointer is taken for that reason.
RunResult run(std::vector<std::string> arguments, std::variant<runner::BoardProgram, runner::ConsoleProgram> body,
              const console::ProgramIdentity& identity = meter) {
  arguments.insert(arguments.begin(), identity.name);
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  // Both streams are captured before the call and read back after it, so messages printed while
  // options are checked are caught too.
  CaptureStdout();
  CaptureStderr();
  RunResult result;
  result.status = runner::run_program(static_cast<int>(argv.size()), argv.data(), {identity, std::move(body), {}});
  result.out = GetCapturedStdout();
  result.err = GetCapturedStderr();
  return result;
}

// Splits at each newline. A last piece with no newline after it is dropped, so "a\nb" gives just
// "a", and an empty text gives no lines.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  for (std::size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(text.substr(start, end - start));
  }
  return lines;
}

TEST(ProgramRunner, UsageErrorsStopBeforeTheProgramStarts) {
  // Each entry is one bad option: an unknown name, a bad display value, a bad simulation value, an
  // unknown key name, and a date that does not exist because 2001 is not a leap year.
  const std::vector<std::string> bad[] = {
      {"--bogus"}, {"--display=x11"}, {"--sim=clock=9M"}, {"--keys={Foo}"}, {"--clock=virtual:2001-02-29T00:00:00.00"},
  };
  bodies_run = 0;
  for (const auto& arguments : bad) {
    const RunResult r = run(arguments, print_and_end);
    // A usage error exits with status 2 and prints nothing on standard output.
    EXPECT_EQ(r.status, 2) << arguments.front();
    EXPECT_TRUE(r.out.empty());
    // One line, the mistake first, without the option list after it.
    EXPECT_EQ(lines_of(r.err).size(), 1u) << r.err;
    EXPECT_TRUE(r.err.starts_with("voltmon: ")) << r.err;
    EXPECT_TRUE(r.err.ends_with("; see voltmon --help\n")) << r.err;
  }
  // No body ran for any of them: options are checked before the program starts.
  EXPECT_EQ(bodies_run, 0);
}

TEST(ProgramRunner, HelpAndVersionGoToStandardOutput) {
  bodies_run = 0;
  // Help and version both exit 0 without starting the body.
  RunResult r = run({"--help"}, print_and_end, recorder);
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(r.out.starts_with("Usage: chartrec [OPTION]..."));
  EXPECT_TRUE(r.err.empty());
  r = run({"--version"}, print_and_end, recorder);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, std::string("chartrec ") + MODEL627_VERSION + "\n");
  EXPECT_EQ(bodies_run, 0);
}

TEST(ProgramRunner, ProgramWithoutTheBoardTakesNoBoardOptions) {
  bodies_run = 0;
  // Each board option is refused by its name, the part before '=', because this program has a
  // console body only.
  for (std::string option : {"--board=ports", "--board=sim", "--sim=base=768"}) {
    const RunResult r = run({"--display=headless", option}, print_without_board, viewer);
    EXPECT_EQ(r.status, 2) << option;
    const std::string name = option.substr(0, option.find('='));
    EXPECT_EQ(r.err, "chartview: option " + name +
                         " is not taken: this program uses no board; see chartview --help\n");
  }
  EXPECT_EQ(bodies_run, 0);
  const RunResult help = run({"--help"}, print_without_board, viewer);
  EXPECT_EQ(help.status, 0);
  EXPECT_TRUE(help.out.starts_with("Usage: chartview [OPTION]...")) << help.out;
  EXPECT_EQ(help.out.find("--board"), std::string::npos) << help.out;
  EXPECT_EQ(help.out.find("--sim"), std::string::npos) << help.out;

  // The same program, given no board options, starts and leaves its line on the dumped screen.
  TempDir dir;
  const RunResult r = run({"--display=headless", "--keys=", "--clock=virtual", "--screen-dump=" + dir.path("end")},
                          print_without_board, viewer);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(bodies_run, 1);
  EXPECT_TRUE(dir.read("end.txt").starts_with("no board ")) << dir.read("end.txt");
}

// Real ports are tried in a child that runs as a plain user: the test never
// reaches a port, and its own process keeps its rights whatever the machine.
TEST(ProgramRunner, RealPortsWithoutPrivilegeAreAHostThatCannotStart) {
  pid_t child = fork();
  if (child == 0) {
    // Only a root test process needs lowering; a plain user already lacks port rights.
    if (geteuid() == 0) platform::drop_privileges({65534, 65534});
    bodies_run = 0;
    const RunResult r = run({"--display=headless", "--keys=", "--board=ports"}, print_and_end);
    const bool one_line = r.err == "voltmon: --board=ports needs root: run it with sudo, or give the program both "
                                   "capabilities with setcap cap_sys_rawio,cap_sys_admin+ep\n";
    // The child reports through its exit code alone; _exit leaves without running the exit
    // handlers of the forked copy of the test process.
    _exit(r.status == 2 && one_line && bodies_run == 0 ? 0 : 1);
  }
  int status = -1;
  // The parent passes only on a normal exit with status 0.
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

TEST(ProgramRunner, NormalEndWritesTheFinalScreen) {
  TempDir dir;
  const RunResult r =
      run({"--display=headless", "--keys=", "--clock=virtual", "--screen-dump=" + dir.path("end")}, print_and_end);
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(r.err.empty()) << r.err;
  // The dump path gets .txt and .png appended; the text holds all 25 rows, each padded to 80
  // columns, here 5 characters plus 75 spaces.
  const std::vector<std::string> lines = lines_of(dir.read("end.txt"));
  ASSERT_EQ(lines.size(), 25u);
  EXPECT_EQ(lines[0], "hello" + std::string(75, ' '));
  EXPECT_FALSE(dir.read("end.png").empty());
}

// Headless, no screen is left to read: the end says why on standard error.
TEST(ProgramRunner, EndThatReportsFailureHasExitStatusOneAndSaysWhy) {
  TempDir dir;
  const RunResult r =
      run({"--display=headless", "--keys=", "--clock=virtual", "--screen-dump=" + dir.path("end")}, print_and_fail);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "voltmon: it ended with \"cannot go on\"\n");
  const std::vector<std::string> lines = lines_of(dir.read("end.txt"));
  ASSERT_EQ(lines.size(), 25u);
  // 12 characters plus 68 spaces fill the 80-column row.
  EXPECT_EQ(lines[0], "cannot go on" + std::string(68, ' '));
  EXPECT_EQ(lines[1], std::string(80, ' '));
}

TEST(ProgramRunner, FaultIsReportedWithExitStatusOne) {
  TempDir dir;
  const RunResult r =
      run({"--display=headless", "--keys=", "--clock=virtual", "--screen-dump=" + dir.path("fault")}, overflow);
  EXPECT_EQ(r.status, 1);
  const std::vector<std::string> lines = lines_of(dir.read("fault.txt"));
  ASSERT_GE(lines.size(), 2u);
  // The report's second row names the module by the program's identity.
  EXPECT_TRUE(lines[1].starts_with("Overflow in module voltmon  at address ")) << lines[1];
  EXPECT_EQ(lines[3], std::string(80, ' '));  // the script held no key: no pause
}

TEST(ProgramRunner, KeyLeftInTheScriptEndsTheFaultReportsPause) {
  TempDir dir;
  // The x left in the script answers the report's pause, so the pause prompt shows in the dump.
  const RunResult r = run({"--display=headless", "--clock=virtual", "--keys=x",
                           "--screen-dump=" + dir.path("end")},
                          overflow);
  EXPECT_EQ(r.status, 1);
  const std::vector<std::string> lines = lines_of(dir.read("end.txt"));
  ASSERT_GE(lines.size(), 4u);
  EXPECT_TRUE(lines[3].starts_with("Hit any key to return to system")) << lines[3];
}

TEST(ProgramRunner, ExhaustedKeyScriptEndsAsByABreak) {
  TempDir dir;
  seen_keys.clear();
  // The {wait 2} and {dump} steps are not keys: only a, b and c reach the body, and the mid dump
  // is a full 25-row screen taken while the body still runs.
  const RunResult r = run({"--display=headless", "--clock=virtual", "--keys=ab{wait 2}c{dump " + dir.path("mid") + "}",
                     "--screen-dump=" + dir.path("end")},
                    read_keys_forever, recorder);
  // Once the script runs out, the body is ended as by a break: status 1, and the final screen
  // starts with *Break*.
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(seen_keys, "abc");
  EXPECT_TRUE(dir.read("end.txt").starts_with("*Break*"));
  EXPECT_EQ(lines_of(dir.read("mid.txt")).size(), 25u);
}

TEST(ProgramRunner, VirtualClockAndSimulatedBoardAreWiredIn) {
  TempDir dir;
  // The virtual clock starts at 23:59:59.99 and the simulated board sits at base 768.
  const RunResult r = run({"--display=headless", "--keys=", "--clock=virtual:2001-12-31T23:59:59.99", "--sim=base=768",
                     "--screen-dump=" + dir.path("date")},
                    show_date_and_ports);
  EXPECT_EQ(r.status, 0);
  const std::vector<std::string> lines = lines_of(dir.read("date.txt"));
  ASSERT_GE(lines.size(), 3u);
  EXPECT_TRUE(lines[0].starts_with("12-31-2001 "));
  EXPECT_TRUE(lines[1].starts_with("01-01-2002 "));
  EXPECT_TRUE(lines[2].starts_with(" 255 "));  // no board answers at 999
}

TEST(ProgramRunner, UnwritableFinalDumpIsReportedWithoutChangingTheEnd) {
  const RunResult r =
      run({"--display=headless", "--keys=", "--clock=virtual", "--screen-dump=/nonexistent/dir/end"}, print_and_end);
  // The failed dump is reported on standard error, but the status stays that of the program's
  // normal end.
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(r.err.starts_with("voltmon: cannot write /nonexistent/dir/end.txt")) << r.err;
}

}  // namespace
