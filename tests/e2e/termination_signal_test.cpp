#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/temp_dir.h"

#if defined(CHARTREC_BINARY) && defined(VOLTMON_BINARY)

namespace {

// Starts a built program headless on the real clock; its script dumps the
// screen at the first key request and then holds back every key.
pid_t start_waiting_program(const std::string& binary, const TempDir& dir) {
  std::vector<std::string> arguments = {binary, "--display=headless",
                                        "--keys={dump " + dir.path("ready") + "}{wait 600}",
                                        "--screen-dump=" + dir.path("end")};
  const pid_t child = fork();
  if (child == 0) {
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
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

TEST(TerminationSignal, EndsAWaitingProgramAsByABreak) {
  struct Case {
    int signal_number;
    const char* binary;
  };
  for (const Case& c : {Case{SIGTERM, VOLTMON_BINARY}, Case{SIGHUP, CHARTREC_BINARY}, Case{SIGINT, VOLTMON_BINARY}}) {
    TempDir dir;
    const pid_t child = start_waiting_program(c.binary, dir);
    ASSERT_GT(child, 0);
    ASSERT_TRUE(appears_within_seconds(dir.path("ready.png"), 30)) << c.binary;
    kill(child, c.signal_number);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "signal " << c.signal_number;
    EXPECT_EQ(WEXITSTATUS(status), 1) << "signal " << c.signal_number;
    EXPECT_NE(dir.read("end.txt").find("*Break*"), std::string::npos) << dir.read("end.txt");
  }
}

}  // namespace

#endif
