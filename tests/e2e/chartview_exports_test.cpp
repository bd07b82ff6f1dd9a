#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/desktop.h"
#include "tests/temp_dir.h"

#if defined(CHARTVIEW_BINARY)

namespace {

using namespace std::chrono_literals;

std::string records(int count) {
  std::string text;
  char line[64];
  for (int i = 0; i < count; ++i) {
    std::snprintf(line, sizeof line, "%8.2f %9.3f %9.3f \r\n", i * 0.05, (i % 400) * 10.0, -(i % 300) * 5.0);
    text += line;
  }
  return text;
}

std::set<std::string> files_in(const TempDir& dir) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path(""))) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

// An export never overwrites the data file it is made from, and a target
// that is not a regular file is written directly, never removed.
TEST(ChartviewExports, RefuseTheirOwnDataFileAndKeepADeviceTarget) {
  TempDir dir;
  const std::string data = records(10);
  dir.write("one.txt", data);
  struct Case {
    std::vector<std::string> arguments;
    int status;
  };
  const Case cases[] = {
      {{"one.txt", "--png=one.txt"}, 2},
      {{"one.txt", "--csv=./one.txt"}, 2},
      {{"one.txt", "--csv=/dev/full"}, 1},
      {{"one.txt", "--png=/dev/full"}, 1},
  };
  for (const Case& c : cases) {
    std::vector<std::string> argv = {CHARTVIEW_BINARY};
    argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
    desktop::ChildProcess viewer(argv, {}, dir.path(""));
    EXPECT_EQ(viewer.wait(60s), c.status) << c.arguments[1];
    EXPECT_EQ(dir.read("one.txt"), data) << c.arguments[1];
    struct stat device {};
    ASSERT_EQ(stat("/dev/full", &device), 0);
    EXPECT_TRUE(S_ISCHR(device.st_mode));
  }
  EXPECT_EQ(files_in(dir), std::set<std::string>{"one.txt"});
}

// A shell command run in the directory; its exit status.
int run_in(const TempDir& dir, const std::string& command) {
  const int status = std::system(("cd '" + dir.path("") + "' && " + command).c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// "-" names standard output, as in other tools: the same bytes as the file
// export, written straight to wherever standard output goes; it may not be
// the data file, and only one export goes there.
TEST(ChartviewExports, ADashWritesToStandardOutput) {
  TempDir dir;
  const std::string data = records(500);
  dir.write("one.txt", data);
  const std::string viewer = std::string(CHARTVIEW_BINARY) + " one.txt ";
  for (const std::string kind : {"csv", "png"}) {
    ASSERT_EQ(run_in(dir, viewer + "--" + kind + "=file." + kind), 0);
    ASSERT_EQ(run_in(dir, viewer + "--" + kind + "=- | cat > piped." + kind), 0);
    EXPECT_EQ(dir.read("piped." + kind), dir.read("file." + kind)) << kind;
    EXPECT_GT(dir.read("file." + kind).size(), 1000u) << kind;
  }
  EXPECT_EQ(run_in(dir, viewer + "--csv=- --png=- >both 2>/dev/null"), 2);
  EXPECT_EQ(dir.read("both"), "");
  EXPECT_EQ(run_in(dir, viewer + "--csv=- >>one.txt 2>/dev/null"), 2);
  EXPECT_EQ(dir.read("one.txt"), data);
}

// The write end of a FIFO, opened once the viewer has opened its end.
int open_writer(const std::string& pipe) {
  int writer = -1;
  const auto give_up = std::chrono::steady_clock::now() + 30s;
  while ((writer = open(pipe.c_str(), O_WRONLY | O_NONBLOCK)) < 0 && std::chrono::steady_clock::now() < give_up) {
    std::this_thread::sleep_for(5ms);
  }
  return writer;
}

// A termination signal while an export still reads its data (a FIFO whose
// writer has not finished), or while it waits for a writer at all, ends it
// as a break: exit 1, nothing under the target's name but what was there.
TEST(ChartviewExports, ASignalBeforeTheDataIsWholeLeavesTheTargetAsItWas) {
  struct Case {
    const char* option;
    bool old_target;
    bool writer;
  };
  const Case cases[] = {
      {"--csv=out", false, true}, {"--png=out", true, true}, {"--csv=out", true, false}, {"--png=out", false, false}};
  for (const Case& c : cases) {
    TempDir dir;
    const std::string pipe = dir.path("data.pipe");
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    if (c.old_target) dir.write("out", "old");
    desktop::ChildProcess viewer({CHARTVIEW_BINARY, "data.pipe", c.option}, {}, dir.path(""));
    ASSERT_TRUE(viewer.started());
    int writer = -1;
    if (c.writer) {
      writer = open_writer(pipe);
      ASSERT_GE(writer, 0);
      const std::string data = records(100);
      ASSERT_EQ(write(writer, data.data(), data.size()), static_cast<ssize_t>(data.size()));
    }
    std::this_thread::sleep_for(300ms);
    ASSERT_EQ(kill(viewer.pid(), SIGTERM), 0);
    EXPECT_EQ(viewer.wait(30s), 1) << c.option << " writer " << c.writer;
    if (writer >= 0) close(writer);
    std::set<std::string> expected = {"data.pipe"};
    if (c.old_target) expected.insert("out");
    EXPECT_EQ(files_in(dir), expected) << c.option;
    if (c.old_target) {
      EXPECT_EQ(dir.read("out"), "old");
    }
  }
}

// Whether the process has the file open. A descriptor closed while the
// list is read (the loader's, at start) is no answer either way.
bool has_open(pid_t pid, const std::string& path) {
  const std::filesystem::path descriptors = "/proc/" + std::to_string(pid) + "/fd";
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(descriptors, error)) {
    std::error_code unreadable;
    if (std::filesystem::read_symlink(entry.path(), unreadable) == path) return true;
  }
  return false;
}

// Killed at any moment once it has opened its data, an export either
// finishes whole or ends as a break with no file of the target's name and
// nothing left beside it.
TEST(ChartviewExports, SignalsAtAnyMomentLeaveAWholeExportOrNone) {
  TempDir dir;
  dir.write("data.txt", records(300000));
  desktop::ChildProcess whole({CHARTVIEW_BINARY, "data.txt", "--csv=whole.csv"}, {}, dir.path(""));
  ASSERT_EQ(whole.wait(120s), 0);
  const std::string complete = dir.read("whole.csv");
  std::filesystem::remove(dir.path("whole.csv"));
  int ended_by_signal = 0;
  for (const int delay_ms : {0, 10, 30, 60, 120, 250, 500}) {
    desktop::ChildProcess viewer({CHARTVIEW_BINARY, "data.txt", "--csv=out.csv"}, {}, dir.path(""));
    const auto give_up = std::chrono::steady_clock::now() + 30s;
    while (!has_open(viewer.pid(), dir.path("data.txt")) && !viewer.wait(0ms) &&
           std::chrono::steady_clock::now() < give_up) {
      std::this_thread::sleep_for(1ms);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(delay_ms));
    kill(viewer.pid(), SIGTERM);
    const auto status = viewer.wait(60s);
    ASSERT_TRUE(status == 0 || status == 1) << delay_ms << " ms: " << status.value_or(-1);
    if (status == 1) {
      ++ended_by_signal;
      EXPECT_EQ(files_in(dir), std::set<std::string>{"data.txt"}) << delay_ms;
    } else {
      EXPECT_EQ(dir.read("out.csv"), complete) << delay_ms;
      std::filesystem::remove(dir.path("out.csv"));
    }
  }
  EXPECT_GT(ended_by_signal, 0);
}

}  // namespace

#endif
