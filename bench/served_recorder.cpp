#include "bench/served_recorder.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <regex>
#include <sstream>

extern char** environ;

namespace bench_support {

namespace {

using namespace std::chrono_literals;

// A connection to the loopback port, or -1.
int connect_loopback(int port) {
  const int socket_fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (socket_fd < 0) return -1;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(socket_fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    close(socket_fd);
    return -1;
  }
  return socket_fd;
}

bool send_all(int socket_fd, const std::string& text) {
  for (std::size_t sent = 0; sent < text.size();) {
    const ssize_t n = send(socket_fd, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return false;
    sent += static_cast<std::size_t>(n);
  }
  return true;
}

std::string get_request(int port, const std::string& path, bool close_after) {
  return "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\n" +
         (close_after ? "Connection: close\r\n" : "") + "\r\n";
}

std::optional<int> port_in(const std::string& text) {
  static const std::regex url(R"(http://127\.0\.0\.1:(\d+))");
  std::smatch found;
  if (!std::regex_search(text, found, url)) return std::nullopt;
  return std::stoi(found[1]);
}

std::string file_text(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The events a stream reader counts; kept whole across reads.
constexpr std::string_view scan_marker = "event: scan\n";

void read_event_stream(int port, const std::atomic<bool>& stop, std::atomic<long>& scans) {
  const int socket_fd = connect_loopback(port);
  if (socket_fd < 0 || !send_all(socket_fd, get_request(port, "/events", false))) {
    if (socket_fd >= 0) close(socket_fd);
    return;
  }
  std::string carried;
  char buffer[16384];
  while (!stop) {
    pollfd wanted{socket_fd, POLLIN, 0};
    if (poll(&wanted, 1, 100) <= 0) continue;
    const ssize_t got = recv(socket_fd, buffer, sizeof buffer, 0);
    if (got <= 0) break;
    carried.append(buffer, static_cast<std::size_t>(got));
    long found = 0;
    std::size_t at = 0;
    while ((at = carried.find(scan_marker, at)) != std::string::npos) {
      ++found;
      at += scan_marker.size();
    }
    scans += found;
    carried.erase(0, carried.size() > scan_marker.size() ? carried.size() - scan_marker.size() + 1 : 0);
  }
  close(socket_fd);
}

}  // namespace

ServedRecorder::ServedRecorder(const std::string& binary, const std::vector<std::string>& options,
                               const std::string& keys, const TempDir& folder, bool serve) {
  std::vector<std::string> argv = {binary, "--display=headless", "--keys=" + keys, "--screen-dump=final"};
  argv.insert(argv.end(), options.begin(), options.end());
  if (serve) argv.emplace_back("--serve=127.0.0.1:0");
  const std::string error_path = folder.path("stderr");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, folder.path("").c_str());
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, error_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::vector<char*> pointers;
  for (std::string& text : argv) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawn(&pid, binary.c_str(), &actions, nullptr, pointers.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  process_ = std::make_unique<desktop::ChildProcess>(pid);
  if (!serve || pid <= 0) return;
  // The program says where it listens as it starts.
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (!port_ && std::chrono::steady_clock::now() < deadline && !process_->wait(0ms)) {
    port_ = port_in(file_text(error_path));
    if (!port_) std::this_thread::sleep_for(20ms);
  }
}

double ServedRecorder::cpu_seconds() const {
  // Fields 14 and 15 of /proc/PID/stat, counted after the command's ")".
  const std::string stat = file_text("/proc/" + std::to_string(process_->pid()) + "/stat");
  const std::size_t end_of_name = stat.rfind(')');
  if (end_of_name == std::string::npos) return 0.0;
  std::istringstream fields(stat.substr(end_of_name + 2));
  std::string skipped;
  for (int field = 3; field < 14; ++field) fields >> skipped;
  double user_ticks = 0;
  double system_ticks = 0;
  fields >> user_ticks >> system_ticks;
  return (user_ticks + system_ticks) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

std::optional<std::string> http_get(int port, const std::string& path, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  const int socket_fd = connect_loopback(port);
  if (socket_fd < 0) return std::nullopt;
  std::optional<std::string> answer;
  if (send_all(socket_fd, get_request(port, path, true))) {
    std::string text;
    char buffer[16384];
    for (;;) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      pollfd wanted{socket_fd, POLLIN, 0};
      if (left.count() <= 0 || poll(&wanted, 1, static_cast<int>(left.count())) <= 0) break;
      const ssize_t got = recv(socket_fd, buffer, sizeof buffer, 0);
      if (got < 0) break;
      if (got == 0) {
        answer = std::move(text);
        break;
      }
      text.append(buffer, static_cast<std::size_t>(got));
    }
  }
  close(socket_fd);
  return answer;
}

std::optional<double> metric_value(const std::string& metrics, const std::string& name) {
  std::istringstream lines(metrics);
  for (std::string line; std::getline(lines, line);) {
    if (line.compare(0, name.size() + 1, name + " ") == 0) return std::stod(line.substr(name.size() + 1));
  }
  return std::nullopt;
}

EventStreamClients::EventStreamClients(int port, int count) {
  for (int k = 0; k < count; ++k) {
    scans_.push_back(std::make_unique<std::atomic<long>>(0));
    threads_.emplace_back(read_event_stream, port, std::cref(stop_), std::ref(*scans_.back()));
  }
}

EventStreamClients::~EventStreamClients() {
  stop_ = true;
  for (std::thread& thread : threads_) thread.join();
}

long EventStreamClients::fewest_scans() const {
  long fewest = -1;
  for (const auto& scans : scans_) fewest = fewest < 0 ? scans->load() : std::min(fewest, scans->load());
  return fewest;
}

IdleConnections::IdleConnections(int port, int count) {
  for (int k = 0; k < count; ++k) {
    const int socket_fd = connect_loopback(port);
    if (socket_fd >= 0) sockets_.push_back(socket_fd);
  }
}

IdleConnections::~IdleConnections() {
  for (int socket_fd : sockets_) close(socket_fd);
}

}  // namespace bench_support
