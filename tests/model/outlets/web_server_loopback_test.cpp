#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <sys/resource.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <regex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>

#include "outlets/web/web_server.h"
#include "tests/loopback_client.h"

namespace {

using namespace std::chrono_literals;
using outlets::web::ServerSettings;
using outlets::web::WebServer;

ServerSettings loopback_settings() {
  ServerSettings settings;
  settings.address.port = 0;
  settings.program_name = "chartrec";
  settings.version = "1";
  return settings;
}

std::uint16_t port_of(const WebServer& server) {
  const std::string url = server.url();
  return std::uint16_t(std::stoi(url.substr(url.rfind(':') + 1)));
}

// The answer to a GET, whole: its status and body.
struct Reply {
  int status = 0;
  std::string body;
};

Reply get(std::uint16_t port, std::string_view path, std::string_view extra_headers = "") {
  LoopbackClient client(port);
  client.send(get_request(path, extra_headers));
  client.receive_until_closed(5s);
  return {client.status(), client.body()};
}

double metric(const std::string& metrics, const std::string& name) {
  std::smatch match;
  if (!std::regex_search(metrics, match, std::regex("(^|\n)" + name + " ([^\n]+)\n"))) return -1;
  return std::stod(match[2]);
}

// Asks again and again, for at most a few seconds.
template <typename Condition>
bool wait_until(Condition&& condition) {
  const auto end = std::chrono::steady_clock::now() + 5s;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(10ms);
  }
  return true;
}

events::Scan scan_number(std::int64_t number) {
  events::Scan scan;
  scan.number = number;
  scan.elapsed = 0.1f * float(number);
  scan.millivolts[0] = 1.0f;
  return scan;
}

TEST(WebServerLoopback, EventsTheServerCouldNotTakeAreCounted) {
  WebServer server(loopback_settings());
  const std::uint16_t port = port_of(server);
  EXPECT_EQ(metric(get(port, "/metrics").body, "chartrec_web_events_lost_total"), 0);
  // Far more at once than the handoff holds, faster than the server takes.
  constexpr std::int64_t count = 100000;
  for (std::int64_t n = 1; n <= count; ++n) server.listener().scan_recorded(scan_number(n));
  const auto lost = [&] { return metric(get(port, "/metrics").body, "chartrec_web_events_lost_total"); };
  EXPECT_TRUE(wait_until([&] { return lost() > 0; }));
  EXPECT_LE(lost(), double(count - 4096)) << "the handoff holds 4096";
  // Once the server has caught up, nothing more is lost.
  server.listener().scan_recorded(scan_number(count + 1));
  EXPECT_TRUE(wait_until([&] { return get(port, "/status").body.find("\"scans\":100001,") != std::string::npos; }));
}

std::size_t open_descriptors() {
  std::size_t count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++count;
  return count;
}

// The lowest descriptor number free: the next one opened.
int lowest_free_descriptor() {
  const int next = fcntl(0, F_DUPFD, 0);
  close(next);
  return next;
}

// Short of descriptors, the server fails at each of its steps in turn; it
// leaves none of its own open, and closes none of others'.
TEST(WebServerLoopback, AServerThatCannotStartLeavesNoDescriptorOpen) {
  rlimit before{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &before), 0);
  const std::size_t open = open_descriptors();
  const int lowest_free = lowest_free_descriptor();
  std::set<std::string> reasons;
  bool started = false;
  for (int room = 0; room < 16 && !started; ++room) {
    rlimit scarce = before;
    scarce.rlim_cur = rlim_t(lowest_free + room);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &scarce), 0);
    try {
      WebServer server(loopback_settings());
      started = true;
    } catch (const std::runtime_error& error) {
      reasons.insert(error.what());
    }
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &before), 0);
    EXPECT_EQ(open_descriptors(), open) << "with room for " << room << " more";
  }
  EXPECT_TRUE(started);
  EXPECT_GE(reasons.size(), 4u) << "steps that failed";
}

}  // namespace
