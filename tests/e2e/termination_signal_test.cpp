#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/exec_arguments.h"
#include "tests/temp_dir.h"

#if defined(CHARTREC_BINARY) && defined(VOLTMON_BINARY)

namespace {

// Starts a built program headless on the real clock and simulated board.
// Its script dumps the screen as "ready" at the key request it names, types
// what follows and then holds back every key.
pid_t start_waiting_program(const std::string& binary, const std::string& wiring, const std::string& keys,
                            const TempDir& dir) {
  const pid_t child = fork();
  if (child == 0) {
    exec_arguments({binary, "--display=headless", "--sim=" + wiring, "--keys=" + keys + "{wait 600}",
                    "--screen-dump=" + dir.path("end")});
  }
  return child;
}

bool appears_within_seconds(const std::string& path, int seconds) {
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (!std::filesystem::exists(path)) {
    if (std::chrono::steady_clock::now() > give_up) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

// The signal arrives while the program waits: for a key, for the board
// in the presence test or the calibration, or in the pause. It ends the
// wait and the program as a break does, before the wait's own end.
TEST(TerminationSignal, EndsAWaitingProgramAsByABreak) {
  struct Case {
    const char* wait;
    int signal_number;
    const char* binary;
    const char* wiring;
    const char* keys;
    const char* not_reached;
  };
  const Case cases[] = {
      {"key", SIGTERM, VOLTMON_BINARY, "", "{dump READY}", "A/D board"},
      {"key", SIGHUP, CHARTREC_BINARY, "", "{dump READY}", "Enter name for disk file"},
      {"key", SIGINT, VOLTMON_BINARY, "", "{dump READY}", "A/D board"},
      {"presence test", SIGTERM, VOLTMON_BINARY, "base=768", "{dump READY}y", "was not found"},
      // The header stands before the calibration; the first reading after it.
      {"calibration", SIGTERM, VOLTMON_BINARY, "clock=224k", "{dump READY}y", "524288"},
      {"pause", SIGTERM, CHARTREC_BINARY, "", "{Ctrl+NumLock}{dump READY}", "Enter name for disk file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.wait << " wait, signal " << c.signal_number << ", " << c.binary);
    TempDir dir;
    std::string keys = c.keys;
    keys.replace(keys.find("READY"), 5, dir.path("ready"));
    const pid_t child = start_waiting_program(c.binary, c.wiring, keys, dir);
    ASSERT_GT(child, 0);
    ASSERT_TRUE(appears_within_seconds(dir.path("ready.png"), 30));
    kill(child, c.signal_number);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    const std::string screen = dir.read("end.txt");
    EXPECT_NE(screen.find("*Break*"), std::string::npos) << screen;
    EXPECT_EQ(screen.find(c.not_reached), std::string::npos) << screen;
  }
}

}  // namespace

#endif
