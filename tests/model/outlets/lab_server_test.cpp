#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "outlets/web/web_server.h"
#include "tests/loopback_client.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// A store that takes connections (the kernel does, for the listening
// socket) and never answers a question.
class SilentStore {
 public:
  SilentStore() : socket_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(socket_, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    ::listen(socket_, 64);
    socklen_t length = sizeof address;
    ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length);
    url_ = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port));
  }
  ~SilentStore() { ::close(socket_); }
  const std::string& url() const { return url_; }
  int socket() const { return socket_; }

 private:
  int socket_;
  std::string url_;
};

// A store that answers each question, after a moment of its own, with
// nothing found: each connection on a thread, so that answers overtake one
// another.
class EmptyStore {
 public:
  EmptyStore() {
    const SilentStore& bound = silent_;
    url_ = bound.url();
    listener_ = std::thread([this] { serve(); });
  }
  ~EmptyStore() {
    stopping_ = true;
    // Wakes the accept with a connection of its own.
    LoopbackClient wake(port());
    listener_.join();
    for (std::thread& answering : answering_) answering.join();
  }
  const std::string& url() const { return url_; }

 private:
  std::uint16_t port() const { return std::uint16_t(std::stoi(url_.substr(url_.rfind(':') + 1))); }

  void serve() {
    std::mt19937 random(42);
    while (true) {
      const int client = ::accept(silent_.socket(), nullptr, nullptr);
      if (stopping_) {
        if (client >= 0) ::close(client);
        return;
      }
      if (client < 0) continue;
      const auto delay = std::chrono::milliseconds(random() % 40);
      answering_.emplace_back([client, delay] { answer(client, delay); });
    }
  }

  static void answer(int client, std::chrono::milliseconds delay) {
    std::string request;
    char buffer[4096];
    while (request.find("\r\n\r\n") == std::string::npos) {
      const ssize_t got = ::read(client, buffer, sizeof buffer);
      if (got <= 0) break;
      request.append(buffer, std::size_t(got));
    }
    std::this_thread::sleep_for(delay);
    std::string body;
    if (request.find("/api/v1/query_range") != std::string::npos) {
      body = R"({"status":"success","data":{"resultType":"matrix","result":[]}})";
    } else if (request.find("/api/v1/query") != std::string::npos) {
      body = R"({"status":"success","data":{"resultType":"vector","result":[]}})";
    }
    const std::string reply = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) +
                              "\r\nConnection: close\r\n\r\n" + body;
    [[maybe_unused]] const ssize_t written = ::write(client, reply.data(), reply.size());
    ::close(client);
  }

  SilentStore silent_;
  std::string url_;
  std::atomic<bool> stopping_{false};
  std::vector<std::thread> answering_;  // the listener's own
  std::thread listener_;
};

std::unique_ptr<outlets::web::WebServer> lab_server(const std::string& store, std::chrono::milliseconds allowed) {
  outlets::web::ServerSettings settings;
  settings.address.port = 0;
  settings.program_name = "chartview";
  settings.version = "1";
  settings.live = false;
  settings.store_url = store;
  settings.store_allowed = allowed;
  return std::make_unique<outlets::web::WebServer>(settings);
}

std::uint16_t port_of(const outlets::web::WebServer& server) {
  const std::string url = server.url();
  return std::uint16_t(std::stoi(url.substr(url.rfind(':') + 1)));
}

double seconds_since(Clock::time_point began) { return std::chrono::duration<double>(Clock::now() - began).count(); }

// While each of the store's answers waits, the page and the server's own
// answers come at once; the one that waits ends, once the time allowed has
// passed, with a line that says the store does not answer (a CSV, whose
// head went out at once, is cut off without its header line).
TEST(LabServer, AStoreThatNeverAnswersHoldsNoOtherRequest) {
  const SilentStore store;
  const auto allowed = 1500ms;
  const auto server = lab_server(store.url(), allowed);
  const std::uint16_t port = port_of(*server);
  for (const char* path : {"/recorders", "/history?host=h&file=f", "/history.csv?host=h&file=f"}) {
    SCOPED_TRACE(path);
    const Clock::time_point asked = Clock::now();
    LoopbackClient waiting(port);
    ASSERT_TRUE(waiting.send(get_request(path)));
    std::this_thread::sleep_for(100ms);
    for (const char* other : {"/", "/status", "/lab.js"}) {
      const Clock::time_point began = Clock::now();
      LoopbackClient client(port);
      client.send(get_request(other));
      EXPECT_TRUE(client.receive_until_closed(5s));
      EXPECT_EQ(client.status(), 200) << other;
      EXPECT_LT(seconds_since(began), 0.5) << other;
    }
    EXPECT_TRUE(waiting.receive_until_closed(10s));
    EXPECT_GE(seconds_since(asked), 1.4);
    EXPECT_LT(seconds_since(asked), 5.0);
    if (std::string(path).find(".csv") != std::string::npos) {
      EXPECT_EQ(waiting.status(), 200);
      bool ended = true;
      EXPECT_EQ(waiting.dechunked_body(ended), "");
      EXPECT_FALSE(ended);
    } else {
      EXPECT_EQ(waiting.status(), 504);
      EXPECT_NE(waiting.body().find("the store at " + store.url() + " does not answer"), std::string::npos)
          << waiting.body();
    }
  }
}

// Many requests at once, their answers made on the questions' thread in
// whatever order the store answers: each connection is given its own.
TEST(LabServer, EachOfManyRequestsAtOnceIsGivenItsOwnAnswer) {
  const EmptyStore store;
  const auto server = lab_server(store.url(), 10s);
  const std::uint16_t port = port_of(*server);
  // Within the connections one address may hold.
  constexpr int clients = 24;
  std::vector<std::string> answers(clients);
  std::vector<std::thread> asking;
  for (int i = 0; i < clients; ++i) {
    asking.emplace_back([&answers, port, i] {
      const std::string from = std::to_string(1000 + i);
      const std::string path = i % 2 == 0 ? "/recorders?to=2000&from=" + from
                                          : "/history?host=h&file=f&to=2000&columns=10&from=" + from;
      LoopbackClient client(port);
      client.send(get_request(path));
      client.receive_until_closed(20s);
      answers[std::size_t(i)] = std::to_string(client.status()) + " " + client.body();
    });
  }
  for (std::thread& one : asking) one.join();
  for (int i = 0; i < clients; ++i) {
    const std::string& answer = answers[std::size_t(i)];
    EXPECT_EQ(answer.substr(0, 4), "200 ") << i << ": " << answer;
    EXPECT_NE(answer.find("\"from\":" + std::to_string(1000 + i) + ","), std::string::npos) << i << ": " << answer;
  }
}

// A client that leaves while its answer is made leaves nothing behind: the
// next connection, whatever the library makes it of, is answered its own.
TEST(LabServer, AnAnswerMadeForAClientThatLeftGoesToNoOther) {
  const EmptyStore store;
  const auto server = lab_server(store.url(), 10s);
  const std::uint16_t port = port_of(*server);
  for (int i = 0; i < 10; ++i) {
    {
      LoopbackClient leaving(port);
      leaving.send(get_request("/recorders"));
    }
    std::this_thread::sleep_for(100ms);
    LoopbackClient next(port);
    next.send(get_request("/status"));
    next.receive_until_closed(5s);
    EXPECT_EQ(next.body().find("\"recorders\""), std::string::npos) << next.body();
    EXPECT_NE(next.body().find("\"program\":\"chartview\""), std::string::npos) << next.body();
  }
}

// A server that ends while questions wait for the store ends at once: it
// waits neither for the store nor for the time allowed.
TEST(LabServer, EndsAtOnceWhileQuestionsWait) {
  const SilentStore store;
  auto server = lab_server(store.url(), 30s);
  const std::uint16_t port = port_of(*server);
  LoopbackClient history(port);
  LoopbackClient csv(port);
  ASSERT_TRUE(history.send(get_request("/history?host=h&file=f")));
  ASSERT_TRUE(csv.send(get_request("/history.csv?host=h&file=f")));
  std::this_thread::sleep_for(300ms);
  const Clock::time_point began = Clock::now();
  server.reset();
  EXPECT_LT(seconds_since(began), 0.5);
  EXPECT_TRUE(history.receive_until_closed(2s));
  EXPECT_TRUE(csv.receive_until_closed(2s));
}

}  // namespace
