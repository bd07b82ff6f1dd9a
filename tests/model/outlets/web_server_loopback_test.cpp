#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <linux/sockios.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <regex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "outlets/web/credentials.h"
#include "outlets/web/web_server.h"
#include "platform/files/record_files.h"
#include "tests/loopback_client.h"
#include "tests/temp_dir.h"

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
bool wait_until(Condition&& condition, std::chrono::milliseconds limit = 5s) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(10ms);
  }
  return true;
}

// The scans /status counts.
std::int64_t scans_shown(std::uint16_t port) {
  std::smatch match;
  const std::string status = get(port, "/status").body;
  return std::regex_search(status, match, std::regex("\"scans\":([0-9]+),")) ? std::stoll(match[1]) : -1;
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
  // Bursts of far more at once than the handoff holds, faster than the
  // server takes, until one outruns it (a busy machine may let the
  // server keep up with a burst now and then).
  constexpr std::int64_t burst = 100000;
  std::int64_t count = 0;
  const auto lost = [&] { return metric(get(port, "/metrics").body, "chartrec_web_events_lost_total"); };
  for (int bursts = 0; bursts < 20; ++bursts) {
    for (const std::int64_t end = count + burst; count < end;) server.listener().tell(scan_number(++count));
    if (wait_until([&] { return lost() > 0; }, 200ms)) break;
  }
  EXPECT_GT(lost(), 0);
  EXPECT_LE(lost(), double(count - 4096)) << "the handoff holds 4096";
  // Once the server has caught up (a scan told now is shown), nothing more
  // is lost.
  EXPECT_TRUE(wait_until([&] {
    server.listener().tell(scan_number(++count));
    return scans_shown(port) == count;
  }));
  const double lost_when_caught_up = lost();
  for (int n = 0; n < 10; ++n) server.listener().tell(scan_number(++count));
  EXPECT_TRUE(wait_until([&] { return scans_shown(port) == count; }));
  EXPECT_EQ(lost(), lost_when_caught_up);
}

// HTTP/1.1: the stream comes in chunks, and ends with the empty one.
std::string events_request() {
  return "GET /events HTTP/1.1\r\nHost: 127.0.0.1\r\nAccept: text/event-stream\r\n\r\n";
}

// The state events of a stream, each as its state and the cause of the
// program's end, when told.
std::vector<std::string> states_told(const std::string& stream) {
  static const std::regex state(R"re(event: state\ndata: \{.*"state":"([a-z]+)".*"program_ended":(null|\{"cause":"([a-z_]+)"))re");
  std::vector<std::string> states;
  for (auto it = std::sregex_iterator(stream.begin(), stream.end(), state); it != std::sregex_iterator(); ++it) {
    states.push_back((*it)[1].str() + ((*it)[3].matched ? " " + (*it)[3].str() : ""));
  }
  return states;
}

// The clients of a program that ends are sent what waits for them and the
// end, then their stream ends cleanly; one that has stopped reading is
// given up in bounded time.
TEST(WebServerLoopback, EveryStreamIsToldTheProgramsEndBeforeItCloses) {
  auto server = std::make_unique<WebServer>(loopback_settings());
  const std::uint16_t port = port_of(*server);
  LoopbackClient reading(port);
  reading.send(events_request());
  LoopbackClient stuck(port, 4096);
  stuck.send(events_request());
  // Both streams are open once they have their first state.
  ASSERT_TRUE(reading.receive_until("event: state", 5s));
  ASSERT_TRUE(stuck.receive_until("event: state", 5s));
  events::ProgramEvents& program = server->listener();
  program.tell(events::ProgramState::recording);
  // Far more than the stuck client's socket takes.
  for (std::int64_t n = 1; n <= 4000; ++n) program.tell(scan_number(n));
  const auto has_every_scan = [&] {
    bool ended = false;
    return reading.dechunked_body(ended).find("id: 4000\n") != std::string::npos;
  };
  for (const auto end = std::chrono::steady_clock::now() + 10s; !has_every_scan() && reading.receive_some(end);) {
  }
  ASSERT_TRUE(has_every_scan());
  program.tell(events::RecordingEnd{events::EndCause::exit_key, ""});
  program.tell(events::ProgramState::menu);
  program.tell(events::ProgramState::ended);
  program.tell(events::ProgramEnd{{events::EndCause::signal, ""}});
  const auto ending = std::chrono::steady_clock::now();
  std::thread reader([&] { reading.receive_until_closed(10s); });
  server.reset();
  EXPECT_LT(std::chrono::steady_clock::now() - ending, 5s) << "a client that does not read held the end";
  reader.join();
  ASSERT_TRUE(reading.closed());
  bool ended = false;
  const std::string stream = reading.dechunked_body(ended);
  EXPECT_TRUE(ended) << "no last chunk";
  // The recording's end is told in a state of its own.
  EXPECT_EQ(states_told(stream),
            (std::vector<std::string>{"menu", "recording", "recording", "menu", "ended", "ended signal"}));
}

// Sockets that say nothing, and streams, from the same address as the
// scrape: the idle ones make way, the streams keep to their share, and the
// scrape and a status request are answered.
TEST(WebServerLoopback, AScrapeGetsThroughIdleSocketsAndStreams) {
  struct Case {
    std::string what;
    bool login_asked;
  };
  for (const Case& c : {Case{"no login", false}, Case{"login asked", true}}) {
    ServerSettings settings = loopback_settings();
    std::string login_header;
    if (c.login_asked) {
      settings.credentials = outlets::web::Credentials{"lab", "s3cret"};
      login_header = "Authorization: Basic bGFiOnMzY3JldA==\r\n";
    }
    WebServer server(settings);
    const std::uint16_t port = port_of(server);
    std::vector<std::unique_ptr<LoopbackClient>> idle;
    for (int i = 0; i < 100; ++i) idle.push_back(std::make_unique<LoopbackClient>(port));
    std::vector<std::unique_ptr<LoopbackClient>> streams;
    for (int i = 0; i < 64; ++i) {
      streams.push_back(std::make_unique<LoopbackClient>(port));
      streams.back()->send("GET /events HTTP/1.1\r\nHost: 127.0.0.1\r\n" + login_header + "\r\n");
    }
    // Without the login, the requests of others are turned away, and make way too.
    if (c.login_asked) {
      for (int i = 0; i < 30; ++i) {
        idle.push_back(std::make_unique<LoopbackClient>(port));
        idle.back()->send("GET /metrics HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
      }
    }
    int open_streams = 0;
    for (auto& stream : streams) {
      stream->receive_until("\r\n\r\n", 5s);
      if (stream->status() == 200) ++open_streams;
    }
    EXPECT_EQ(open_streams, 16) << c.what << ": the streams of one address";
    for (const char* path : {"/metrics", "/status"}) {
      EXPECT_EQ(get(port, path, login_header).status, 200) << c.what << ": " << path;
    }
  }
}

// The bytes the kernel holds for a client of the server, on the server's
// side: its socket is found among this process's by the client's port.
std::optional<int> server_send_queue(std::uint16_t server_port, std::uint16_t client_port) {
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    const int descriptor = std::stoi(entry.path().filename());
    sockaddr_in mine{};
    sockaddr_in peer{};
    socklen_t length = sizeof mine;
    if (getsockname(descriptor, reinterpret_cast<sockaddr*>(&mine), &length) != 0 || mine.sin_family != AF_INET) {
      continue;
    }
    length = sizeof peer;
    if (getpeername(descriptor, reinterpret_cast<sockaddr*>(&peer), &length) != 0) continue;
    if (ntohs(mine.sin_port) != server_port || ntohs(peer.sin_port) != client_port) continue;
    int queued = 0;
    if (ioctl(descriptor, SIOCOUTQ, &queued) == 0) return queued;
  }
  return std::nullopt;
}

// A client that reads nothing of its stream: the kernel holds little for
// it, and once nothing has moved for the time allowed, it is cut off.
TEST(WebServerLoopback, AStreamThatIsNotReadIsGivenUp) {
  ServerSettings settings = loopback_settings();
  settings.give_up_after = 2s;
  WebServer server(settings);
  const std::uint16_t port = port_of(server);
  LoopbackClient stuck(port, 4096);
  stuck.send(events_request());
  ASSERT_TRUE(stuck.receive_until("event: state", 5s));
  server.listener().tell(events::ProgramState::recording);
  std::int64_t scans = 0;
  int most_held = 0;
  const auto start = std::chrono::steady_clock::now();
  // A fast recording, some 100 KB of stream a second, whose scans stay in
  // the history for sixteen seconds: time enough to keep them for the stream.
  while (!stuck.hung_up() && std::chrono::steady_clock::now() < start + 20s) {
    for (int n = 0; n < 100; ++n) server.listener().tell(scan_number(++scans));
    std::this_thread::sleep_for(100ms);
    most_held = std::max(most_held, server_send_queue(port, stuck.local_port()).value_or(0));
  }
  EXPECT_TRUE(stuck.hung_up()) << "still open after " << scans << " scans";
  EXPECT_LT(std::chrono::steady_clock::now() - start, 12s) << "given up only once its scans left the history";
  EXPECT_LE(most_held, 128 * 1024) << "bytes the kernel held for it";
}

// A client that stops reading a span's CSV is given up as a stalled stream
// is, the kernel holding little of it meanwhile; others are answered.
TEST(WebServerLoopback, ADownloadThatIsNotReadIsGivenUp) {
  TempDir dir;
  std::string records;
  for (int i = 0; i < 400'000; ++i) records += std::to_string(10000 + i) + ".00     1.500 \r\n";
  dir.write("run.dat", records);
  platform::RecordFiles files;
  ServerSettings settings = loopback_settings();
  settings.give_up_after = 2s;
  settings.files = &files;
  settings.review_paths = {dir.path("run.dat")};
  settings.live = false;
  WebServer server(settings);
  const std::uint16_t port = port_of(server);
  LoopbackClient stuck(port, 4096);
  stuck.send(get_request("/history.csv"));
  ASSERT_TRUE(stuck.receive_until("\r\n\r\n", 5s));
  const auto start = std::chrono::steady_clock::now();
  int most_held = 0;
  while (!stuck.hung_up() && std::chrono::steady_clock::now() < start + 20s) {
    std::this_thread::sleep_for(100ms);
    most_held = std::max(most_held, server_send_queue(port, stuck.local_port()).value_or(0));
  }
  EXPECT_TRUE(stuck.hung_up());
  EXPECT_LT(std::chrono::steady_clock::now() - start, 8s);
  EXPECT_LE(most_held, 1024 * 1024) << "bytes the kernel held for it";
  EXPECT_EQ(get(port, "/recordings").status, 200);
}

// A NUL decoded from the path or the query would cut it short, and the
// request be answered as another: it is refused, and the next request on
// the same connection is read as itself.
TEST(WebServerLoopback, ANulInThePathOrTheQueryIsRefused) {
  TempDir dir;
  dir.write("run.dat", "1.00     1.500 \r\n2.00     1.600 \r\n3.00     1.700 \r\n");
  platform::RecordFiles files;
  ServerSettings settings = loopback_settings();
  settings.files = &files;
  settings.review_paths = {dir.path("run.dat")};
  settings.live = false;
  WebServer server(settings);
  const std::uint16_t port = port_of(server);
  struct Case {
    const char* path;
    int status;
  };
  const Case cases[] = {
      {"/history?from=1", 200},        {"/history?from=1%00abc", 400}, {"/history?from%00x=1", 400},
      {"/", 200},                      {"/%00", 400},                  {"/status%00.html", 400},
      {"/status?note=%01", 200},       {"/history?from=%31", 200},
  };
  for (const Case& c : cases) EXPECT_EQ(get(port, c.path).status, c.status) << c.path;

  LoopbackClient client(port);
  client.send("GET /%00 HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n" + get_request("/status"));
  client.receive_until_closed(5s);
  EXPECT_EQ(client.status(), 400);
}

// Wrong logins from one address hold it, refused unread with 429, while the
// right login from another is answered at once; /metrics counts both.
TEST(WebServerLoopback, WrongLoginsAreSlowedForTheirAddressAlone) {
  ServerSettings settings = loopback_settings();
  settings.credentials = outlets::web::Credentials{"lab", "s3cret"};
  WebServer server(settings);
  const std::uint16_t port = port_of(server);
  const std::string wrong = "Authorization: Basic bGFiOmd1ZXNz\r\n";  // lab:guess
  const std::string right = "Authorization: Basic bGFiOnMzY3JldA==\r\n";  // lab:s3cret
  struct Told {
    int status;
    std::string received;
  };
  const auto from = [&](const char* source, const std::string& login, std::string_view path = "/status") {
    LoopbackClient client(port, 0, source);
    client.send(get_request(path, login));
    client.receive_until_closed(5s);
    return Told{client.status(), client.received()};
  };
  int refused = 0;
  int held = 0;
  for (int n = 0; n < 30; ++n) {
    const Told guess = from("127.0.0.2", wrong);
    if (guess.status == 401) ++refused;
    if (guess.status == 429) {
      ++held;
      EXPECT_NE(guess.received.find("Retry-After: "), std::string::npos);
    }
  }
  EXPECT_GE(refused, 6);
  EXPECT_EQ(refused + held, 30);
  EXPECT_GE(held, 1) << "every wrong login was checked";
  EXPECT_EQ(from("127.0.0.1", right).status, 200) << "another address was held too";
  if (from("127.0.0.2", right).status == 429) ++held;
  const std::string metrics = from("127.0.0.1", right, "/metrics").received;
  EXPECT_EQ(metric(metrics, "chartrec_web_failed_logins_total"), refused) << metrics;
  EXPECT_EQ(metric(metrics, "chartrec_web_held_logins_total"), held) << metrics;
}

// A request of exactly `size` bytes, its head padded by one header.
std::string head_of(std::size_t size) {
  const std::string start = "GET /status HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\nX-Pad: ";
  return start + std::string(size - start.size() - 4, 'a') + "\r\n\r\n";
}

std::string with_headers(int count, const std::string& header) {
  std::string request = "GET /status HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n";
  for (int i = 0; i < count; ++i) request += header;
  return request + "\r\n";
}

// Heads at the limit and beyond it, sent as a slow client sends them, in
// pieces: each gets its status, never a reset.
TEST(WebServerLoopback, EveryHeadGetsItsStatusAndTheLimitIsExact) {
  WebServer server(loopback_settings());
  const std::uint16_t port = port_of(server);
  struct Case {
    std::string what;
    std::string request;
    std::vector<int> statuses;
  };
  const Case cases[] = {
      {"8 KiB", head_of(8192), {200}},
      {"8 KiB and a byte", head_of(8193), {431}},
      {"8 KiB and two bytes", head_of(8194), {431}},
      {"420 tiny headers", with_headers(420, "X: y\r\n"), {200}},
      {"2000 empty headers", with_headers(2000, "a:\r\n"), {431}},
      {"a 32 KiB URL", "GET /" + std::string(32 * 1024, 'a') + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", {414, 431}},
      {"100 KB of head", head_of(100000), {431}},
  };
  for (const Case& c : cases) {
    LoopbackClient client(port);
    for (std::size_t at = 0; at < c.request.size(); at += 1000) {
      if (!client.send(std::string_view(c.request).substr(at, 1000))) break;
      std::this_thread::sleep_for(1ms);
    }
    client.receive_until_closed(5s);
    const bool expected = std::find(c.statuses.begin(), c.statuses.end(), client.status()) != c.statuses.end();
    EXPECT_TRUE(expected) << c.what << ": " << client.received().substr(0, 40);
  }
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
