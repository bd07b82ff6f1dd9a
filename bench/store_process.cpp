/*
 * Starts and stops the helper programs the benchmarks need, and finds loopback ports for them.
 * spawn_quietly starts a program found on PATH with its output thrown away, and end_process and
 * run_to_end wait on what it started. free_loopback_port gets a free port from the kernel, and
 * listens_soon checks it by connecting every 100 ms. VictoriaMetrics uses them in that order:
 * port, spawn, then up to 30 s of waiting; it is stopped with SIGTERM at destruction.
 */
#include "bench/store_process.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

extern char** environ;

namespace bench_support {

pid_t spawn_quietly(const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  // argv points into the strings of `arguments`, so they must live until the spawn returns; the
  // null entry ends the list as posix_spawnp requires.
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  // posix_spawnp looks argv[0] up on PATH, so a bare name such as "victoria-metrics" is found; any
  // nonzero result becomes -1 for callers.
  if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

void end_process(pid_t pid) {
  // Skips the -1 of a failed spawn; 0 would signal the whole process group.
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  int status = 0;
  waitpid(pid, &status, 0);
}

int run_to_end(const std::vector<std::string>& arguments) {
  const pid_t pid = spawn_quietly(arguments);
  int status = 0;
  // A failed start, a failed wait or death by a signal gives -1; a normal exit gives its status, 0
  // to 255.
  if (pid <= 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

namespace {

sockaddr_in loopback(int port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return address;
}

bool accepts(int port) {
  const int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address = loopback(port);
  const bool connected = connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  close(s);
  return connected;
}

}  // namespace

int free_loopback_port() {
  const int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address = loopback(0);
  // Port 0 lets the kernel pick an unused port, which getsockname reads back.
  bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t length = sizeof address;
  getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
  close(s);
  return ntohs(address.sin_port);
}

bool listens_soon(int port, double seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!accepts(port)) {
    // The deadline is checked only after a failed connect, so a port that already listens returns
    // true at once.
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return true;
}

VictoriaMetrics::VictoriaMetrics(const std::string& folder) : port_(free_loopback_port()) {
  pid_ = spawn_quietly({"victoria-metrics", "-storageDataPath=" + folder + "/store",
                        "-httpListenAddr=127.0.0.1:" + std::to_string(port_), "-dedup.minScrapeInterval=1ms",
                        "-retentionPeriod=100y", "-search.latencyOffset=0s"});
  running_ = pid_ > 0 && listens_soon(port_, 30.0);
}

VictoriaMetrics::~VictoriaMetrics() { end_process(pid_); }

}  // namespace bench_support
