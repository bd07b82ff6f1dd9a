/*
 * Starts a recorder as a headless child process with scripted keys, and, when asked to serve,
 * reads back the loopback port it chose. It also gives that process's processor time, a plain HTTP
 * GET and a metric lookup. Three kinds of load run against the served port: readers of the event
 * stream that count scan events, a flood of posted marks, and idle open connections. Each load
 * class starts its threads or connections in its constructor, and the threads are stopped and
 * joined in the destructor.
 */
#include "bench/served_recorder.h"

#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <regex>
#include <sstream>

#include "tests/loopback_client.h"

extern char** environ;

namespace bench_support {

namespace {

using namespace std::chrono_literals;

// Returns the port of the first loopback URL in the text, or nothing while the program has not yet
// written one.
std::optional<int> port_in(const std::string& text) {
  static const std::regex url(R"(http://127\.0\.0\.1:(\d+))");
  std::smatch found;
  if (!std::regex_search(text, found, url)) return std::nullopt;
  return std::stoi(found[1]);
}

// A file that cannot be opened reads as an empty string.
std::string file_text(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The events a stream reader counts.
constexpr std::string_view scan_marker = "event: scan\n";

// Each reader keeps one /events connection open and counts scan markers until stopped or closed;
// because it waits at most 100 ms per read, it sees the stop flag within about that time.
void read_event_stream(int port, const std::atomic<bool>& stop, std::atomic<long>& scans) {
  LoopbackClient client(static_cast<std::uint16_t>(port));
  if (!client.connected() || !client.send(get_request("/events"))) return;
  std::size_t counted_to = 0;
  while (!stop && !client.closed()) {
    if (!client.receive_some(std::chrono::steady_clock::now() + 100ms)) continue;
    // A marker cut by a read is found whole after the next one.
    std::size_t at = counted_to;
    while ((at = client.received().find(scan_marker, at)) != std::string::npos) {
      ++scans;
      at += scan_marker.size();
      // Only the end of a whole marker is saved, so the next search never counts a marker twice.
      counted_to = at;
    }
  }
}

// One mark posted as the live page posts it; whether it was taken.
bool post_mark(int port) {
  LoopbackClient client(static_cast<std::uint16_t>(port));
  const std::string body = R"({"note":"flood"})";
  const std::string origin = "http://127.0.0.1:" + std::to_string(port);
  // The Origin names the server itself, as the page sends it; with Connection: close, the server's
  // closing of the connection ends the receive below.
  client.send("POST /marks HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\nOrigin: " + origin +
              "\r\nConnection: close\r\nContent-Type: application/json\r\nContent-Length: " +
              std::to_string(body.size()) + "\r\n\r\n" + body);
  client.receive_until_closed(5s);
  return client.status() == 202;
}

}  // namespace

ServedRecorder::ServedRecorder(const std::string& binary, const std::vector<std::string>& options,
                               const std::string& keys, const TempDir& folder, bool serve) {
  std::vector<std::string> argv = {binary, "--display=headless", "--keys=" + keys, "--screen-dump=final"};
  argv.insert(argv.end(), options.begin(), options.end());
  // Port 0 lets the system choose a free port, which is why the port is read back from stderr
  // below.
  if (serve) argv.emplace_back("--serve=127.0.0.1:0");
  const std::string error_path = folder.path("stderr");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, folder.path("").c_str());
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  // stderr is truncated for each start, so the port search sees only this run's output.
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, error_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::vector<char*> pointers;
  for (std::string& text : argv) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  pid_t pid = -1;
  // A failed spawn still yields a ChildProcess, holding pid -1.
  if (posix_spawn(&pid, binary.c_str(), &actions, nullptr, pointers.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  process_ = std::make_unique<desktop::ChildProcess>(pid);
  if (!serve || pid <= 0) return;
  // The program says where it listens as it starts.
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  // Polls every 20 ms for up to 10 s and stops early if the process has ended; port_ stays empty
  // if no port was found.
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
  // The stat times are in clock ticks: 250 ticks at 100 ticks a second come to 2.5 s.
  return (user_ticks + system_ticks) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

std::optional<std::string> http_get(int port, const std::string& path, std::chrono::milliseconds limit) {
  LoopbackClient client(static_cast<std::uint16_t>(port));
  // The whole received text, headers included, is returned only if the server closed the
  // connection within the limit.
  if (!client.connected() || !client.send(get_request(path)) || !client.receive_until_closed(limit)) {
    return std::nullopt;
  }
  return client.received();
}

std::optional<double> metric_value(const std::string& metrics, const std::string& name) {
  std::istringstream lines(metrics);
  for (std::string line; std::getline(lines, line);) {
    // The name must be followed by a space, so "scans" does not match "scans_total 3" and labelled
    // lines never match; "scans 42" gives 42.
    if (line.compare(0, name.size() + 1, name + " ") == 0) return std::stod(line.substr(name.size() + 1));
  }
  return std::nullopt;
}

EventStreamClients::EventStreamClients(int port, int count) {
  for (int k = 0; k < count; ++k) {
    // Each counter lives on the heap because atomics cannot move when the vector grows, and its
    // reader thread holds a reference to it.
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
  // Gives -1 when there are no readers; otherwise the smallest count, which shows whether any
  // reader fell behind.
  for (const auto& scans : scans_) fewest = fewest < 0 ? scans->load() : std::min(fewest, scans->load());
  return fewest;
}

MarkFlood::MarkFlood(int port) {
  // With four senders each posting every 4 ms and offset by 1 ms from one another, a post starts
  // about every millisecond.
  constexpr int senders = 4;
  constexpr auto each_every = 4ms;
  const auto start = std::chrono::steady_clock::now();
  for (int k = 0; k < senders; ++k) {
    threads_.emplace_back([this, port, first = start + k * 1ms, each_every] {
      for (auto next = first; !stop_; next += each_every) {
        // A post that is slow to answer delays only its own sender; sleep_until on a time already
        // past returns at once, so that sender then catches up.
        std::this_thread::sleep_until(next);
        if (post_mark(port)) ++taken_;
        ++posted_;
      }
    });
  }
}

MarkFlood::~MarkFlood() {
  stop_ = true;
  for (std::thread& thread : threads_) thread.join();
}

IdleConnections::IdleConnections(int port, int count) {
  for (int k = 0; k < count; ++k) {
    auto client = std::make_unique<LoopbackClient>(static_cast<std::uint16_t>(port));
    // Only connected clients are kept; they send nothing and simply hold their connections open.
    if (client->connected()) clients_.push_back(std::move(client));
  }
}

IdleConnections::~IdleConnections() = default;

}  // namespace bench_support
