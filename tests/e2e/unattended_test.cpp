#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "chart/data_record.h"
#include "tests/exec_arguments.h"
#include "tests/temp_dir.h"

#if defined(CHARTREC_BINARY) && defined(VOLTMON_BINARY)

namespace {

using Clock = std::chrono::steady_clock;

// Starts a built program in dir as a service manager would: no display, no
// terminal, standard error to dir/err, the given variables added.
pid_t start_unattended(std::vector<std::string> arguments, const TempDir& dir,
                       const std::vector<std::pair<std::string, std::string>>& environment = {}) {
  const pid_t child = fork();
  if (child == 0) {
    if (chdir(dir.path("").c_str()) != 0) _exit(127);
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    for (const auto& [name, value] : environment) setenv(name.c_str(), value.c_str(), 1);
    const int in = open("/dev/null", O_RDONLY);
    const int err = open(dir.path("err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(in, STDIN_FILENO);
    dup2(in, STDOUT_FILENO);
    dup2(err, STDERR_FILENO);
    exec_arguments(std::move(arguments));
  }
  return child;
}

int exit_status(pid_t child) {
  int status = 0;
  if (waitpid(child, &status, 0) != child) return -1;
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::vector<std::string> lines(const std::string& text, const std::string& end) {
  std::vector<std::string> found;
  std::size_t start = 0;
  for (std::size_t at = text.find(end); at != std::string::npos; at = text.find(end, start)) {
    found.push_back(text.substr(start, at - start));
    start = at + end.size();
  }
  return found;
}

bool records_reach(const TempDir& dir, const std::string& file, std::size_t count, int seconds) {
  const auto give_up = Clock::now() + std::chrono::seconds(seconds);
  while (lines(dir.read(file), "\r\n").size() < count) {
    if (Clock::now() > give_up) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

// Every line of the data file is a whole record, and the file ends with one.
void expect_whole_records_only(const std::string& data) {
  ASSERT_FALSE(data.empty());
  EXPECT_TRUE(data.ends_with("\r\n"));
  for (const std::string& line : lines(data, "\r\n")) EXPECT_TRUE(chart::read_data_record(line)) << line;
}

const std::string data_file = "lab.dat";

std::vector<std::string> recorder(const std::vector<std::string>& more = {}) {
  std::vector<std::string> arguments = {CHARTREC_BINARY, "--record", "--file=" + data_file, "--rate=20"};
  arguments.insert(arguments.end(), more.begin(), more.end());
  return arguments;
}

// A stop asked by a signal ends an unattended recording as its exit key
// does: the last record whole, the end told with its cause, status 0.
TEST(Unattended, ATerminationSignalEndsTheRecordingWithStatusZero) {
  for (const int signal_number : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(signal_number);
    TempDir dir;
    const pid_t child = start_unattended(recorder(), dir);
    ASSERT_TRUE(records_reach(dir, data_file, 5, 30)) << dir.read("err");
    kill(child, signal_number);
    EXPECT_EQ(exit_status(child), 0);
    EXPECT_EQ(dir.read("err"), "");
    expect_whole_records_only(dir.read(data_file));
    const std::vector<std::string> events = lines(dir.read(data_file + ".events"), "\n");
    ASSERT_EQ(events.size(), 2u);
    EXPECT_TRUE(events.back().starts_with("{\"event\":\"end\"")) << events.back();
    EXPECT_NE(events.back().find("\"cause\":\"signal\""), std::string::npos) << events.back();
  }
  TempDir dir;
  const pid_t meter = start_unattended({VOLTMON_BINARY, "--measure", "--points=100"}, dir);
  std::this_thread::sleep_for(std::chrono::seconds(2));
  kill(meter, SIGTERM);
  EXPECT_EQ(exit_status(meter), 0);
  EXPECT_EQ(dir.read("err"), "");
}

// kill -9 in the middle of a recording, a power cut's torn record, then the
// same options again: two recordings of whole records, the second one's
// start telling the unclean end and the gap.
TEST(Unattended, BackAfterAKillWithTheSameOptions) {
  TempDir dir;
  const pid_t first = start_unattended(recorder(), dir);
  ASSERT_TRUE(records_reach(dir, data_file, 10, 30)) << dir.read("err");
  kill(first, SIGKILL);
  EXPECT_EQ(exit_status(first), 128 + SIGKILL);
  const std::string first_records = dir.read(data_file);
  dir.write(data_file, first_records + "   12.34  12");
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));

  const pid_t second = start_unattended(recorder(), dir);
  ASSERT_TRUE(records_reach(dir, data_file, lines(first_records, "\r\n").size() + 5, 30)) << dir.read("err");
  kill(second, SIGTERM);
  EXPECT_EQ(exit_status(second), 0);

  const std::string data = dir.read(data_file);
  expect_whole_records_only(data);
  EXPECT_TRUE(data.starts_with(first_records));
  EXPECT_EQ(data.find("12.34  12\r\n"), std::string::npos);
  // Scans missed while other programs crowd the machine are told in lines
  // of their own, which this test does not look at.
  std::vector<std::string> events = lines(dir.read(data_file + ".events"), "\n");
  std::erase_if(events, [](const std::string& line) { return line.starts_with("{\"event\":\"missed\""); });
  ASSERT_EQ(events.size(), 3u);
  EXPECT_TRUE(events[0].starts_with("{\"event\":\"start\""));
  EXPECT_EQ(events[0].find("previous_end"), std::string::npos);
  EXPECT_TRUE(events[1].starts_with("{\"event\":\"start\""));
  EXPECT_NE(events[1].find("\"data_file_bytes_before\":" + std::to_string(first_records.size())), std::string::npos)
      << events[1];
  const std::size_t gap = events[1].find("\"previous_end\":\"unclean\",\"gap\":");
  ASSERT_NE(gap, std::string::npos) << events[1];
  const double seconds = std::atof(events[1].c_str() + events[1].find("\"gap\":") + 6);
  // At least the pause between the two runs; well under a minute.
  EXPECT_GT(seconds, 1.4);
  EXPECT_LT(seconds, 60.0);
  EXPECT_TRUE(events[2].starts_with("{\"event\":\"end\""));
}

// Nobody is there to answer the not-found dialogue.
TEST(Unattended, ABoardThatDoesNotAnswerEndsWithOneLineAndStatusOne) {
  const std::pair<const char*, const char*> programs[] = {{CHARTREC_BINARY, "--record"},
                                                          {VOLTMON_BINARY, "--measure"}};
  for (const auto& [binary, start] : programs) {
    SCOPED_TRACE(binary);
    TempDir dir;
    const pid_t child = start_unattended({binary, start, "--clock=virtual", "--sim=base=768", "--address=0x230"}, dir);
    EXPECT_EQ(exit_status(child), 1);
    const std::string name = std::string(binary).substr(std::string(binary).rfind('/') + 1);
    EXPECT_EQ(dir.read("err"), name + ": no Model 627 board answers at address 560 (230 hex)\n");
  }
}

// The service manager's end of NOTIFY_SOCKET: a datagram socket bound in dir.
class NotifySocket {
 public:
  explicit NotifySocket(const std::string& path) : path_(path), fd_(socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0)) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    path.copy(address.sun_path, sizeof address.sun_path - 1);
    bound_ = bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  }
  ~NotifySocket() { close(fd_); }
  bool bound() const { return bound_; }

  // The messages that come within the time, each with its second of coming.
  std::vector<std::pair<double, std::string>> receive_for(double seconds) {
    std::vector<std::pair<double, std::string>> messages;
    const auto start = Clock::now();
    for (;;) {
      const double now = std::chrono::duration<double>(Clock::now() - start).count();
      if (now >= seconds) return messages;
      pollfd wait{fd_, POLLIN, 0};
      if (poll(&wait, 1, static_cast<int>((seconds - now) * 1000) + 1) <= 0) continue;
      char buffer[4096];
      const ssize_t got = recv(fd_, buffer, sizeof buffer, 0);
      if (got <= 0) continue;
      const double at = std::chrono::duration<double>(Clock::now() - start).count();
      messages.emplace_back(at, std::string(buffer, static_cast<std::size_t>(got)));
    }
  }

 private:
  std::string path_;
  int fd_;
  bool bound_ = false;
};

// READY=1 once the first record is in the data file, STATUS= lines kept
// current, WATCHDOG=1 at least every half interval from the recording's
// loop, and none once the board sticks and holds the loop.
TEST(ServiceNotify, ReadyStatusAndWatchdogOnARealSocket) {
  TempDir dir;
  NotifySocket manager(dir.path("notify"));
  ASSERT_TRUE(manager.bound());
  dir.write("lab.conf", "# the lab's recorder\n--rate=20\n--file=" + data_file + "\n--sim=busy=stuck:5\n");
  const pid_t child = start_unattended({CHARTREC_BINARY, "--options=" + dir.path("lab.conf"), "--record"}, dir,
                                       {{"NOTIFY_SOCKET", dir.path("notify")}, {"WATCHDOG_USEC", "2000000"}});
  std::vector<std::pair<double, std::string>> messages;
  std::size_t records_when_ready = 0;
  const auto started = Clock::now();
  for (double slice = 0.0; slice < 9.0; slice = std::chrono::duration<double>(Clock::now() - started).count()) {
    for (auto& [at, message] : manager.receive_for(0.05)) {
      if (message == "READY=1") records_when_ready = lines(dir.read(data_file), "\r\n").size();
      messages.emplace_back(slice + at, message);
    }
  }
  kill(child, SIGKILL);
  exit_status(child);

  ASSERT_FALSE(messages.empty());
  EXPECT_EQ(messages.front().second, "STATUS=starting: presence test and calibration");
  std::vector<double> ready, watchdog;
  bool recording_status = false;
  for (const auto& [at, message] : messages) {
    if (message == "READY=1") ready.push_back(at);
    if (message == "WATCHDOG=1") watchdog.push_back(at);
    if (message.starts_with("STATUS=recording: ") && message.find(" scans, 0 missed, lab.dat ") != std::string::npos) {
      recording_status = true;
    }
  }
  ASSERT_EQ(ready.size(), 1u);
  EXPECT_GE(records_when_ready, 1u);
  EXPECT_TRUE(recording_status);
  ASSERT_GE(watchdog.size(), 4u);
  // From the first record to the board sticking (5 s after the start): at
  // least every half interval of 2 s.
  for (std::size_t i = 1; i < watchdog.size(); ++i) EXPECT_LE(watchdog[i] - watchdog[i - 1], 1.0) << i;
  // Held by the stuck board: none for the rest of the run.
  EXPECT_LT(watchdog.back(), 6.0);
}

}  // namespace

#endif
