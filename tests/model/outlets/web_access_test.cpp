/*
 * Tests the web outlet's access checks as plain functions: the credential comparison, loading the
 * credentials file, decoding a Basic login header, the loopback Host check, the order in which
 * route turns a Request into a status, and the per-address login throttle. Each Request is built
 * by hand with its connection facts already filled in: head size, connection limit, room for a
 * stream and login hold. This lets route be checked without any socket. The throttle is driven
 * from the clock's zero time_point, so every hold length can be compared exactly.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <optional>
#include <stdexcept>
#include <string>

#include "outlets/web/basic_login.h"
#include "outlets/web/credentials.h"
#include "outlets/web/host_header.h"
#include "outlets/web/login_throttle.h"
#include "outlets/web/request_router.h"
#include "tests/temp_dir.h"

namespace {

using namespace std::string_view_literals;
using outlets::web::Answer;
using outlets::web::Credentials;
using outlets::web::Request;

TEST(WebAccess, CredentialsMatchOnlyWhenBothPartsAreEqual) {
  const Credentials expected{"lab", "s3cret"};
  struct Case {
    std::string_view user;
    std::string_view password;
    bool matches;
  };
  // The sv cases carry embedded NULs: a password that matches up to a NUL and then goes on must
  // still fail, so the comparison has to use whole lengths and cannot stop at a NUL as a C string
  // would.
  const Case cases[] = {{"lab", "s3cret", true},       {"lab", "s3cre", false},         {"lab", "s3cret!", false},
                        {"lab", "S3cret", false},      {"la", "s3cret", false},         {"", "", false},
                        {"lab", ""sv, false},          {"lab"sv, "s3cret\0more"sv, false}, {"lab\0"sv, "s3cret", false}};
  for (const Case& c : cases) {
    EXPECT_EQ(outlets::web::credentials_match(expected, c.user, c.password), c.matches) << c.user << ":" << c.password;
  }
}

TEST(WebAccess, CredentialsFileMustBeKeptFromOthers) {
  TempDir dir;
  struct Case {
    const char* text;
    mode_t mode;
    bool accepted;
  };
  // Only modes without any group or other bit (0600, 0400) are accepted, and a single group or
  // other read or write bit rejects the file. The line is split at its first colon and a trailing
  // CR is dropped, so "lab:pa:ss\r\n" is accepted. A missing colon, an empty user, an empty
  // password or an empty file is refused.
  const Case cases[] = {
      {"lab:s3cret\n", 0600, true},   {"lab:pa:ss\r\n", 0400, true}, {"lab:s3cret\n", 0644, false},
      {"lab:s3cret\n", 0602, false},  {"lab:s3cret\n", 0640, false}, {"lab:s3cret\n", 0620, false},
      {"lab\n", 0600, false},         {":s3cret\n", 0600, false},     {"lab:\n", 0600, false},
      {"", 0600, false},
  };
  int index = 0;
  for (const Case& c : cases) {
    // Each case gets its own file, so no case reads text or a mode left behind by an earlier one.
    const std::string name = "auth" + std::to_string(index++);
    dir.write(name, c.text);
    // chmod sets exactly the mode under test, whatever mode write left on the file.
    chmod(dir.path(name).c_str(), c.mode);
    if (c.accepted) {
      EXPECT_NO_THROW(outlets::web::load_credentials(dir.path(name))) << c.text;
    } else {
      EXPECT_THROW(outlets::web::load_credentials(dir.path(name)), std::runtime_error) << c.text << " " << c.mode;
    }
  }
  // Only the first line is read: the "ignored" line after it neither fails the load nor changes
  // the result.
  dir.write("good", "lab:pa:ss\r\nignored\n");
  chmod(dir.path("good").c_str(), 0600);
  const Credentials read = outlets::web::load_credentials(dir.path("good"));
  EXPECT_EQ(read.user, "lab");
  EXPECT_EQ(read.password, "pa:ss");
  // A file that does not exist fails with the same exception type as a refused one.
  EXPECT_THROW(outlets::web::load_credentials(dir.path("missing")), std::runtime_error);
}

// Nobody writes to the FIFO: reading it would wait for ever.
TEST(WebAccess, AFifoIsNoCredentialsFile) {
  TempDir dir;
  const std::string fifo = dir.path("fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // The load runs on its own thread, so a load that blocks on the FIFO shows up as a timeout
  // instead of hanging the whole test run.
  auto loaded = std::async(std::launch::async, [&] {
    try {
      outlets::web::load_credentials(fifo);
    } catch (const std::runtime_error& error) {
      return std::string(error.what());
    }
    return std::string("accepted");
  });
  // Five seconds is the limit; if the load has not finished by then, it is taken to be blocked
  // waiting for a writer.
  if (loaded.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
    // Lets the stuck open go on, so that the test can end.
    const int writer = open(fifo.c_str(), O_WRONLY);
    // Opening for writing lets the reader's open return, and closing at once gives it end of file,
    // so the async task ends before the future is destroyed.
    close(writer);
    FAIL() << "reading a FIFO as the credentials file waits for a writer";
  }
  // The exact message is the path followed by " is not a regular file", so the FIFO must be
  // refused before anything waits on it.
  EXPECT_EQ(loaded.get(), fifo + " is not a regular file");
}

TEST(WebAccess, BasicLoginIsDecodedToItsEveryByte) {
  struct Case {
    std::string_view header;
    std::optional<std::pair<std::string, std::string>> login;
  };
  using Login = std::pair<std::string, std::string>;
  // The scheme name matches in any case, and extra spaces around the token are tolerated. The
  // decoded text is split at its first colon, so a password may hold colons and NUL bytes, and an
  // empty user is allowed here, unlike in the credentials file. Anything else gives nullopt: bad
  // padding, a character outside base64, no colon, no token, a longer scheme word or another
  // scheme.
  const Case cases[] = {
      {"Basic bGFiOnMzY3JldA==", Login{"lab", "s3cret"}},
      {"basic bGFiOnMzY3JldA==", Login{"lab", "s3cret"}},
      {"BASIC   bGFiOnMzY3JldA==  ", Login{"lab", "s3cret"}},
      {"Basic bGFiOnMzY3JldABtb3Jl", Login{"lab", std::string("s3cret\0more", 11)}},
      {"Basic bGFiOnBhOnNz", Login{"lab", "pa:ss"}},
      {"Basic OnMzY3JldA==", Login{"", "s3cret"}},
      {"Basic bGFi", std::nullopt},                  // no colon
      {"Basic bGFiOnMzY3JldA=", std::nullopt},       // padding cut short
      {"Basic bGFiOnMzY3J!dA==", std::nullopt},      // not base64
      {"Basic bGFiOnMzY3JldA===", std::nullopt},
      {"Basic", std::nullopt},
      {"Basicx bGFiOnMzY3JldA==", std::nullopt},
      {"Bearer bGFiOnMzY3JldA==", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(outlets::web::basic_login(c.header), c.login) << c.header;
}

TEST(WebAccess, OnlyLoopbackNamesPassTheHostCheck) {
  struct Case {
    const char* host;
    bool loopback;
  };
  // The name matches in any case, any 127.x.y.z address passes, as do [::1] and localhost with a
  // trailing dot. A port is optional but must be digits and not empty. Names that only begin or
  // end with a loopback name are refused.
  const Case cases[] = {
      {"localhost", true},          {"LocalHost:8627", true},        {"127.0.0.1", true},
      {"127.0.0.1:8627", true},     {"127.45.6.7:1", true},          {"[::1]", true},
      {"[::1]:8627", true},         {"localhost.:80", true},         {"evil.example", false},
      {"evil.example:8627", false}, {"localhost.evil.example", false}, {"128.0.0.1", false},
      {"127.0.0.1.nip.io", false},  {"10.0.0.1:8627", false},        {"[::2]:80", false},
      {"localhost:http", false},    {"", false},                     {"127.0.0.1:", false},
  };
  for (const Case& c : cases) EXPECT_EQ(outlets::web::names_loopback(c.host), c.loopback) << c.host;
}

TEST(WebAccess, RequestsAreCheckedInOrderBeforeTheirPath) {
  const std::optional<Credentials> login_asked = Credentials{"lab", "s3cret"};
  const std::optional<Credentials> none;
  // The loopback settings carry no credentials, while the beyond settings carry login_asked, so
  // only requests routed with beyond are asked to log in.
  const outlets::web::RouterSettings loopback{true, &none};
  const outlets::web::RouterSettings beyond{false, &login_asked};
  const outlets::web::WatchedProgram program("chartrec", "1");
  const auto good = [] {
    Request request;
    request.method = "GET";
    request.path = "/status";
    request.host = "127.0.0.1:8627";
    request.head_bytes = 100;
    return request;
  };
  struct Case {
    const char* what;
    Request request;
    const outlets::web::RouterSettings* settings;
    unsigned status;
  };
  // Each case starts from good() and changes one or two fields, so its status shows which check
  // caught it.
  std::vector<Case> cases = {{"plain", good(), &loopback, 200}};
  cases.push_back({"huge head", good(), &loopback, 431});
  // 8 KiB is the largest head allowed: 8192 bytes passes and 8193 bytes gives 431.
  cases.back().request.head_bytes = 8 * 1024 + 1;
  cases.push_back({"head at the limit", good(), &loopback, 200});
  cases.back().request.head_bytes = 8 * 1024;
  cases.push_back({"no place among the connections", good(), &loopback, 503});
  cases.back().request.within_limit = false;
  cases.push_back({"no room for a stream", good(), &loopback, 503});
  cases.back().request.room_for_stream = false;
  cases.back().request.path = "/events";
  // Lacking room for a stream matters only for /events; /status still gets 200.
  cases.push_back({"no room for a stream, a request", good(), &loopback, 200});
  cases.back().request.room_for_stream = false;
  // Under loopback settings, a Host that does not name loopback gets 421, while a request with no
  // Host at all passes.
  cases.push_back({"rebound name", good(), &loopback, 421});
  cases.back().request.host = "evil.example:8627";
  cases.push_back({"no Host", good(), &loopback, 200});
  cases.back().request.host.reset();
  cases.push_back({"post", good(), &loopback, 405});
  cases.back().request.method = "POST";
  cases.push_back({"delete", good(), &loopback, 405});
  cases.back().request.method = "DELETE";
  cases.push_back({"head", good(), &loopback, 200});
  cases.back().request.method = "HEAD";
  // Traversal segments, doubled or trailing slashes and unknown files all give 404, whether or not
  // the named file exists on disk.
  for (const char* path : {"/../etc/passwd", "/..", "/status/..", "/recording/../status", "//status", "/index.html/",
                           "/etc/passwd", "/page.js.map"}) {
    cases.push_back({path, good(), &loopback, 404});
    cases.back().request.path = path;
  }
  // The program has seen no recording, so /recording has nothing to serve.
  cases.push_back({"no recording yet", good(), &loopback, 404});
  cases.back().request.path = "/recording";
  cases.push_back({"metrics", good(), &loopback, 200});
  cases.back().request.path = "/metrics";
  // A request without a login gets 401 here, not 421: the "login, any host" case gets 200 from a
  // non-loopback host, so under these settings only the login counts.
  cases.push_back({"no login beyond loopback", good(), &beyond, 401});
  cases.back().request.host = "lab-pc.example:8627";
  cases.push_back({"wrong login", good(), &beyond, 401});
  cases.back().request.login.emplace("lab", "guess");
  cases.push_back({"login, any host", good(), &beyond, 200});
  cases.back().request.host = "lab-pc.example:8627";
  cases.back().request.login.emplace("lab", "s3cret");
  // A PUT without a login still gets 401 rather than 405, and a full connection table still gives
  // 401 rather than 503, so the login is checked before the method and the limit.
  cases.push_back({"login needed before the method is told", good(), &beyond, 401});
  cases.back().request.method = "PUT";
  cases.push_back({"login needed before the limit is told", good(), &beyond, 401});
  cases.back().request.within_limit = false;
  cases.push_back({"a NUL in the path or the query", good(), &loopback, 400});
  cases.back().request.nul_in_target = true;
  // A correct login from an address under hold gets 429; without any login the same hold gives
  // 401, so the hold applies only to a login that is actually offered.
  cases.push_back({"a login from an address held for wrong ones", good(), &beyond, 429});
  cases.back().request.login.emplace("lab", "s3cret");
  cases.back().request.login_held = std::chrono::seconds(2);
  cases.push_back({"held, but no login to refuse", good(), &beyond, 401});
  cases.back().request.login_held = std::chrono::seconds(2);
  for (const Case& c : cases) {
    const Answer answer = outlets::web::route(c.request, *c.settings, program);
    EXPECT_EQ(answer.status, c.status) << c.what;
    // asks_login is set on exactly the 401 answers and on no others.
    EXPECT_EQ(answer.asks_login, c.status == 401) << c.what;
  }
}

// A guesser's address is held ever longer; no other address is held for
// it, and a right login or a long quiet lets it go.
TEST(WebAccess, WrongLoginsHoldTheirAddressEverLonger) {
  using outlets::web::LoginThrottle;
  using namespace std::chrono_literals;
  LoginThrottle throttle;
  const LoginThrottle::Clock::time_point start{};
  // The first free_failures failures hold nothing.
  for (int n = 0; n < LoginThrottle::free_failures; ++n) {
    EXPECT_FALSE(throttle.held("guesser", start)) << n;
    throttle.failed("guesser", start);
  }
  EXPECT_FALSE(throttle.held("guesser", start));
  // The next failure holds the address for 1s. When a second passes the hold ends, and the
  // following failure doubles it to 2s. Twenty more failures reach the longest_hold cap rather
  // than growing without end.
  throttle.failed("guesser", start);
  EXPECT_EQ(throttle.held("guesser", start), 1s);
  EXPECT_FALSE(throttle.held("guesser", start + 1s));
  throttle.failed("guesser", start + 1s);
  EXPECT_EQ(throttle.held("guesser", start + 1s), 2s);
  for (int n = 0; n < 20; ++n) throttle.failed("guesser", start + 2s);
  EXPECT_EQ(throttle.held("guesser", start + 2s), LoginThrottle::longest_hold);
  // The hold is per address, so an address that never failed is not held.
  EXPECT_FALSE(throttle.held("colleague", start + 2s));
  throttle.succeeded("guesser");
  EXPECT_FALSE(throttle.held("guesser", start + 2s));

  // "returns" is brought just past its free failures, so it would be held if those failures still
  // counted.
  for (int n = 0; n <= LoginThrottle::free_failures; ++n) throttle.failed("returns", start);
  const auto later = start + LoginThrottle::forgotten_after;
  // Failures older than forgotten_after are dropped, so this one counts alone and stays within the
  // free ones.
  throttle.failed("returns", later);
  EXPECT_FALSE(throttle.held("returns", later)) << "failures long past still counted";
}

// However many addresses guess, the table keeps to its limit and a new
// guesser is still held.
TEST(WebAccess, TheThrottleKeepsToItsLimit) {
  using outlets::web::LoginThrottle;
  LoginThrottle throttle;
  const LoginThrottle::Clock::time_point start{};
  // The table is fed three times address_limit distinct addresses, so it must drop some of them to
  // stay within its limit.
  for (std::size_t n = 0; n < 3 * LoginThrottle::address_limit; ++n) throttle.failed(std::to_string(n), start);
  // free_failures + 1 failures is just enough to hold "last", so it is held even though it arrived
  // after the table filled.
  for (int n = 0; n <= LoginThrottle::free_failures; ++n) throttle.failed("last", start);
  EXPECT_TRUE(throttle.held("last", start));
  EXPECT_LE(throttle.tracked(), LoginThrottle::address_limit);
}

TEST(WebAccess, EventsAndMetricsAnswerInTheirFormats) {
  const std::optional<Credentials> none;
  const outlets::web::WatchedProgram program("chartrec", "1");
  Request request;
  request.method = "GET";
  request.path = "/events";
  // Only the method and the path are set; the request has no Host, and loopback settings let it
  // through.
  const Answer events = outlets::web::route(request, {true, &none}, program);
  EXPECT_EQ(events.kind, Answer::Kind::event_stream);
  EXPECT_EQ(events.content_type, "text/event-stream");
  request.path = "/metrics";
  const Answer metrics = outlets::web::route(request, {true, &none}, program);
  EXPECT_EQ(metrics.content_type, "text/plain; version=0.0.4; charset=utf-8");
  // The build info sample carries the version given as the second argument to WatchedProgram.
  EXPECT_NE(metrics.body.find("chartrec_build_info{version=\"1\"} 1\n"), std::string::npos);
}

}  // namespace
