/*
 * Checks MarkWrites, which answers a request to place a mark. It refuses by origin, body,
 * recording state and rate, numbers each accepted mark after the last one told, and asks
 * events::MarkRequests to hold it for a loop that takes them. The router is checked too: it lets
 * /marks through only as a POST, with the login that reading needs. The queue's handover between
 * the server's thread and a loop is checked under stress.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "events/mark_requests.h"
#include "outlets/web/mark_writes.h"
#include "outlets/web/request_router.h"

namespace {

using outlets::web::Answer;
using outlets::web::MarkWrites;
using outlets::web::ServerClock;
using outlets::web::WriteOrigin;

std::string repeated(const std::string& piece, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += piece;
  return text;
}

// A write is refused for where it comes from before its body is read, and
// for its body before the recording is asked.
TEST(WebMarks, WritesAreRefusedForTheirOriginAndTheirBody) {
  // As the cases name them, the fields hold the Origin, the fetch site and the Host. A write
  // passes only with an Origin matching the Host's address and port, or none, and a fetch site of
  // same-origin, or none. An Origin sent without a Host is refused.
  const WriteOrigin own{"http://127.0.0.1:8627", "same-origin", "127.0.0.1:8627"};
  struct Case {
    const char* what;
    WriteOrigin from;
    std::string body;
    unsigned status;
  };
  // Two hundred copies of a three-byte sequence, 600 bytes, pass where 201 one-byte characters
  // fail, so the limit counts characters. A missing or null note passes, while a line break, tab,
  // C1 control or line separator is refused.
  const Case cases[] = {
      {"the page's own", own, R"({"note":"door opened"})", 202},
      {"no note", own, "{}", 202},
      {"a null note", own, R"({"note":null})", 202},
      {"no browser (curl)", {std::nullopt, std::nullopt, "localhost:8627"}, R"({"note":"x"})", 202},
      {"200 characters of any language", own, R"({"note":")" + repeated("\xe8\xa9\xa6", 200) + R"("})", 202},
      {"a foreign Origin", {"http://evil.example", std::nullopt, "127.0.0.1:8627"}, "{}", 403},
      {"another port", {"http://127.0.0.1:9000", std::nullopt, "127.0.0.1:8627"}, "{}", 403},
      {"an opaque Origin", {"null", std::nullopt, "127.0.0.1:8627"}, "{}", 403},
      {"an Origin without a Host", {"http://127.0.0.1:8627", std::nullopt, std::nullopt}, "{}", 403},
      {"a cross-site fetch", {std::nullopt, "cross-site", "127.0.0.1:8627"}, "{}", 403},
      {"a same-site fetch", {"http://127.0.0.1:8627", "same-site", "127.0.0.1:8627"}, "{}", 403},
      {"not JSON", own, "note=door", 400},
      {"no body", own, "", 400},
      {"not an object", own, R"(["door"])", 400},
      {"a note that is not text", own, R"({"note":42})", 400},
      {"a note of an object", own, R"({"note":{"a":1}})", 400},
      {"201 characters", own, R"({"note":")" + repeated("a", 201) + R"("})", 400},
      {"a line break", own, R"({"note":"door\nopened"})", 400},
      {"a tab", own, R"({"note":"door\topened"})", 400},
      {"a C1 control", own, R"({"note":"door\u0085"})", 400},
      {"a line separator", own, R"({"note":"door\u2028opened"})", 400},
  };
  for (const Case& c : cases) {
    events::MarkRequests requests;
    requests.set_open(true);
    MarkWrites writes(requests);
    // A true third argument draws 413 and a false fourth draws 409, as the next test shows. Here
    // neither stops the write.
    const Answer answer = writes.answer(c.from, c.body, false, true, ServerClock::now());
    EXPECT_EQ(answer.status, c.status) << c.what << ": " << answer.body;
    // Only an accepted write leaves one request waiting; a refused one leaves none.
    EXPECT_EQ(requests.take_waiting().size(), c.status == 202 ? 1u : 0u) << c.what;
  }
}

TEST(WebMarks, AMarkWaitsForARecordingThatTakesMarks) {
  const WriteOrigin own{"http://127.0.0.1:8627", std::nullopt, "127.0.0.1:8627"};
  events::MarkRequests requests;
  MarkWrites writes(requests);
  const auto now = ServerClock::now();
  EXPECT_EQ(writes.answer(own, "{}", false, true, now).status, 409u);  // the loop has not said it takes marks
  requests.set_open(true);
  EXPECT_EQ(writes.answer(own, "{}", false, false, now).status, 409u);  // no recording
  EXPECT_EQ(writes.answer(own, "{}", true, true, now).status, 413u);
  EXPECT_EQ(writes.answer(own, "{}", false, true, now).status, 202u);
  requests.close();
  EXPECT_EQ(writes.answer(own, "{}", false, true, now).status, 409u);
  // The mark accepted before close is not handed to the loop afterwards.
  EXPECT_TRUE(requests.take_waiting().empty());
}

// Marks follow the last one told, whoever placed it, 9 followed by 1; a
// burst of a few is taken, then a few a second.
TEST(WebMarks, MarksAreNumberedAfterTheLastAndBoundedInRate) {
  const WriteOrigin own{"http://[::1]:8627", std::nullopt, "[::1]:8627"};
  events::MarkRequests requests;
  requests.set_open(true);
  MarkWrites writes(requests);
  const ServerClock::time_point start = ServerClock::now();
  writes.mark_told(7);
  std::vector<std::string> bodies;
  // Six writes come at the same instant. The marks taken below are 8, 9, 1, 2, 3 from these, then
  // 4 from the write 500 ms later, so five of the six were accepted.
  for (int i = 0; i < 6; ++i) bodies.push_back(writes.answer(own, "{}", false, true, start).body);
  EXPECT_EQ(bodies[0], "{\"mark\":8,\"note\":\"\"}\n");
  EXPECT_EQ(bodies[1], "{\"mark\":9,\"note\":\"\"}\n");
  EXPECT_EQ(bodies[2], "{\"mark\":1,\"note\":\"\"}\n");
  // The burst is spent: the write is still refused 400 ms later, and one more is let through 500
  // ms later.
  EXPECT_EQ(writes.answer(own, "{}", false, true, start).status, 429u);
  EXPECT_EQ(writes.answer(own, "{}", false, true, start + std::chrono::milliseconds(400)).status, 429u);
  EXPECT_EQ(writes.answer(own, "{}", false, true, start + std::chrono::milliseconds(500)).status, 202u);
  std::vector<int> numbers;
  for (const events::MarkRequest& request : requests.take_waiting()) numbers.push_back(request.number);
  EXPECT_EQ(numbers, (std::vector<int>{8, 9, 1, 2, 3, 4}));
  writes.mark_told(2);  // a key's, between
  // Numbering goes on from the 2 told, giving 3, not from 4, the last mark accepted.
  EXPECT_EQ(writes.answer(own, "{}", false, true, start + std::chrono::seconds(10)).body,
            "{\"mark\":3,\"note\":\"\"}\n");
}

// The write goes past the router only as a POST, and beyond loopback only
// with the login that reading needs.
TEST(WebMarks, TheRouterTakesAWriteOnlyAsAPostWithItsLogin) {
  const std::optional<outlets::web::Credentials> login_asked = outlets::web::Credentials{"lab", "s3cret"};
  const std::optional<outlets::web::Credentials> none;
  const outlets::web::WatchedProgram program("chartrec", "1");
  struct Case {
    const char* what;
    const char* method;
    bool loopback;
    const char* password;  // none: no login sent
    unsigned status;
    Answer::Kind kind;
  };
  const Case cases[] = {
      {"loopback", "POST", true, nullptr, 200, Answer::Kind::mark_write},
      {"read", "GET", true, nullptr, 405, Answer::Kind::text},
      {"no login beyond loopback", "POST", false, nullptr, 401, Answer::Kind::text},
      {"a wrong login beyond loopback", "POST", false, "guess", 401, Answer::Kind::text},
      {"login beyond loopback", "POST", false, "s3cret", 200, Answer::Kind::mark_write},
  };
  for (const Case& c : cases) {
    outlets::web::Request request;
    request.method = c.method;
    request.path = "/marks";
    request.host = "127.0.0.1:8627";
    request.head_bytes = 100;
    if (c.password) request.login.emplace("lab", c.password);
    // On loopback no credentials are asked. Beyond it the router needs the login, and a write it
    // lets through comes back as 200 of kind mark_write.
    const outlets::web::RouterSettings settings{c.loopback, c.loopback ? &none : &login_asked};
    const Answer answer = outlets::web::route(request, settings, program);
    EXPECT_EQ(answer.status, c.status) << c.what;
    EXPECT_EQ(answer.kind, c.kind) << c.what;
  }
}

// The server's thread asks while the loop takes, many times over: every
// mark asked and taken arrives once, in order, and none beyond the bound
// waits.
TEST(WebMarks, TheQueueHandsEveryMarkOverOnceUnderStress) {
  events::MarkRequests requests;
  requests.set_open(true);
  constexpr int asks = 200000;
  std::vector<int> taken;
  std::atomic<bool> asking{true};
  std::size_t largest_take = 0;
  std::thread loop([&] {
    for (;;) {
      // Reading the flag before taking makes the last take begin after every ask has ended, so
      // nothing asked is left behind when the loop returns.
      const bool last_turn = !asking.load();
      const auto waiting = requests.take_waiting();
      largest_take = std::max(largest_take, waiting.size());
      for (const events::MarkRequest& request : waiting) taken.push_back(request.number);
      if (last_turn) return;
    }
  });
  std::vector<int> accepted;
  for (int i = 1; i <= asks; ++i) {
    // ask refuses while the queue is full. Only accepted numbers are expected to arrive, each once
    // and in order.
    if (requests.ask({i, "n"})) accepted.push_back(i);
  }
  asking = false;
  loop.join();
  for (const events::MarkRequest& request : requests.take_waiting()) taken.push_back(request.number);
  EXPECT_EQ(taken, accepted);
  EXPECT_LE(largest_take, events::MarkRequests::capacity);
  EXPECT_GT(accepted.size(), 0u);
}

}  // namespace
