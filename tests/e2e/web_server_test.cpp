#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <sstream>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "tests/loopback_client.h"
#include "tests/served_answers.h"
#include "tests/served_program.h"
#include "tests/temp_dir.h"

#if defined(CHARTREC_BINARY) && defined(VOLTMON_BINARY) && defined(CHARTVIEW_BINARY)

namespace {

using namespace std::chrono_literals;

// A state event sent once the recording has ended.
constexpr std::string_view recording_ended = "\"ended\":{\"cause\"";

std::vector<std::int64_t> scan_ids(const std::string& stream) {
  static const std::regex scan(R"(event: scan\nid: ([0-9]+)\n)");
  std::vector<std::int64_t> ids;
  for (auto it = std::sregex_iterator(stream.begin(), stream.end(), scan); it != std::sregex_iterator(); ++it) {
    ids.push_back(std::stoll((*it)[1]));
  }
  return ids;
}

void expect_every_scan_in_order(const std::vector<std::int64_t>& ids, std::int64_t count, const std::string& who) {
  ASSERT_EQ(std::int64_t(ids.size()), count) << who;
  for (std::size_t i = 0; i < ids.size(); ++i) ASSERT_EQ(ids[i], std::int64_t(i) + 1) << who;
}

// HTTP/1.0, so that the stream comes without chunk framing.
std::string events_request(std::string_view last_event_id = "") {
  std::string request = "GET /events HTTP/1.0\r\nHost: 127.0.0.1\r\nAccept: text/event-stream\r\n";
  if (!last_event_id.empty()) request += "Last-Event-ID: " + std::string(last_event_id) + "\r\n";
  return request + "\r\n";
}

// A request that is refused, or a connection that is closed, while the recording goes on.
struct BadRequest {
  std::string what;
  std::string bytes;
  int status;  // 0: only closed
};

void send_bad_requests(std::uint16_t port) {
  const std::vector<BadRequest> table = {
      {"huge head", "GET /status HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Pad: " + std::string(9000, 'a') + "\r\n\r\n", 431},
      {"huger head", "GET /status HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Pad: " + std::string(100000, 'a') + "\r\n\r\n", 431},
      {"bad method", "DELETE /recording HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", 405},
      {"post with a body", "POST /status HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 5\r\n\r\nhello", 405},
      {"dot-dot path", get_request("/../../../etc/passwd"), 404},
      {"dot-dot after a path", get_request("/recording/../../etc/passwd"), 404},
      {"escaped dot-dot", get_request("/%2e%2e/%2e%2e/etc/passwd"), 404},
      {"bad Host", "GET /status HTTP/1.1\r\nHost: rebound.example:8627\r\n\r\n", 421},
      {"half a request", "GET /status HTTP/1.1\r\nHo", 0},
      {"no request at all", "", 0},
      {"garbage", std::string("\x16\x03\x01\x02\x00\x01\x00\x01\xfc\x03\x03", 11), 0},
  };
  std::vector<std::unique_ptr<LoopbackClient>> clients;
  for (const BadRequest& bad : table) {
    clients.push_back(std::make_unique<LoopbackClient>(port));
    ASSERT_TRUE(clients.back()->connected()) << bad.what;
    clients.back()->send(bad.bytes);
  }
  // Silent clients are given a little more than the ten seconds a request head may take.
  for (std::size_t i = 0; i < table.size(); ++i) {
    EXPECT_TRUE(clients[i]->receive_until_closed(13s)) << table[i].what << " left open";
    if (table[i].status != 0) {
      EXPECT_EQ(clients[i]->status(), table[i].status) << table[i].what;
    }
  }
}

// A hundred sockets that say nothing and 64 streams: a scrape and a status
// request are answered all the same, and the silent sockets are let go.
void crowd_the_server(std::uint16_t port) {
  std::vector<std::unique_ptr<LoopbackClient>> idle;
  for (int i = 0; i < 100; ++i) idle.push_back(std::make_unique<LoopbackClient>(port));
  std::vector<std::unique_ptr<LoopbackClient>> streams;
  for (int i = 0; i < 64; ++i) {
    streams.push_back(std::make_unique<LoopbackClient>(port));
    streams.back()->send(events_request());
  }
  for (auto& stream : streams) stream->receive_until("\r\n\r\n", 5s);
  int status = 0;
  for (const char* path : {"/metrics", "/status"}) {
    fetch(port, path, status);
    EXPECT_EQ(status, 200) << path << " in the crowd";
  }
  for (auto& client : idle) EXPECT_TRUE(client->receive_until_closed(13s)) << "an idle connection left open";
}

TEST(WebServer, ServesARecordingToManyClientsWhileBadOnesAreTurnedAway) {
  TempDir dir;
  const std::string data = dir.path("run.dat");
  ServedProgram program(CHARTREC_BINARY,
                        {"--display=headless", "--serve=127.0.0.1:0", "--sim=ch0=sine:2:0.3",
                         // The menu waits until well after the last check below, which
                         // may come 40 s from the start on a busy machine.
                         "--keys={wait 1}{Enter}" + data + "{Enter}{wait 16}E{wait 60}{Esc}"},
                        dir);
  const std::uint16_t port = program.port();
  ASSERT_NE(port, 0) << program.read_err();

  // Ten live pages, one of which drops its connection and comes back.
  std::vector<std::string> streams(10);
  std::vector<std::thread> readers;
  for (std::size_t i = 0; i < streams.size(); ++i) {
    readers.emplace_back([&, i] {
      auto client = std::make_unique<LoopbackClient>(port);
      client->send(events_request());
      if (i == 0) {
        client->receive_until("event: scan\nid: 10\n", 10s);
        std::string first = client->received().substr(0, client->received().find("id: 10\n") + 7);
        client = std::make_unique<LoopbackClient>(port);
        client->send(events_request("10"));
        client->receive_until(recording_ended, 40s);
        streams[i] = first + client->received();
      } else {
        client->receive_until(recording_ended, 40s);
        streams[i] = client->received();
      }
    });
  }
  std::this_thread::sleep_for(3s);
  int status = 0;
  const std::string partial = fetch(port, "/recording", status);
  EXPECT_EQ(status, 200);
  ASSERT_FALSE(partial.empty());
  EXPECT_TRUE(partial.ends_with("\r\n"));
  send_bad_requests(port);
  crowd_the_server(port);
  for (std::thread& reader : readers) reader.join();

  // The recording has ended; the program waits in its menu.
  const std::string file = dir.read("run.dat");
  const std::int64_t records = std::count(file.begin(), file.end(), '\n');
  ASSERT_GT(records, 100);
  EXPECT_EQ(file.substr(0, partial.size()), partial);
  for (std::size_t i = 0; i < streams.size(); ++i) {
    expect_every_scan_in_order(scan_ids(streams[i]), records, "client " + std::to_string(i));
  }
  const std::string metrics = fetch(port, "/metrics", status);
  EXPECT_EQ(status, 200);
  EXPECT_EQ(metric(metrics, "chartrec_scans_total"), double(records));
  EXPECT_EQ(metric(metrics, "chartrec_missed_scans_total"), 0.0);
  EXPECT_EQ(metric(metrics, "chartrec_data_file_bytes"), double(file.size()));
  EXPECT_EQ(metric(metrics, "chartrec_recording"), 0.0);
  EXPECT_EQ(metric(metrics, "chartrec_scan_interval_seconds"), 0.1);
  const std::string last = file.substr(file.rfind('\n', file.size() - 2) + 1);
  std::istringstream fields(last);
  double elapsed = 0, millivolts = 0;
  fields >> elapsed >> millivolts;
  EXPECT_NEAR(metric(metrics, "chartrec_input_volts{channel=\"0\"}"), millivolts / 1000, 1e-9);
  EXPECT_EQ(metric(metrics, "chartrec_input_volts{channel=\"1\"}"), -1) << "a channel not recorded";
  EXPECT_EQ(fetch(port, "/recording", status), file);

  // Coming back after the end: what followed the last id seen, from the history.
  LoopbackClient late(port);
  late.send(events_request(std::to_string(records - 5)));
  late.receive_until("id: " + std::to_string(records) + "\n", 5s);
  EXPECT_EQ(scan_ids(late.received()), (std::vector<std::int64_t>{records - 4, records - 3, records - 2,
                                                                  records - 1, records}));
  EXPECT_EQ(program.wait_for_exit(70s), 0);
}

// However the program ends, a stream read to its end has the program's end,
// with its cause, in its last state, and ends with the last chunk; after a
// break, while the program still waits for a key.
TEST(WebServer, AStreamReadToItsEndEndsWithTheProgramsEnd) {
  struct Case {
    std::string binary;
    std::string keys;
    bool terminated;
    std::string cause;
    int exit_status;
  };
  TempDir dir;
  const Case cases[] = {
      {CHARTREC_BINARY, "--keys={wait 1}{Enter}" + dir.path("1.dat") + "{Enter}{wait 2}E{wait 1}{Esc}", false,
       "exit_key", 0},
      {CHARTREC_BINARY, "--keys={wait 1}{Enter}" + dir.path("2.dat") + "{Enter}{wait 60}", true, "signal", 1},
      {VOLTMON_BINARY, "--keys=y{wait 60}", true, "signal", 1},
      {CHARTREC_BINARY, "--keys={wait 1}{Enter}" + dir.path("3.dat") + "{Enter}{wait 2}{Ctrl+Break}{wait 60}x", false,
       "break", 1},
  };
  for (const Case& c : cases) {
    ServedProgram program(c.binary, {"--display=headless", "--serve=127.0.0.1:0", "--sim=ch0=sine:2:0.3", c.keys}, dir);
    ASSERT_NE(program.port(), 0) << program.read_err();
    LoopbackClient client(program.port());
    client.send("GET /events HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    if (c.terminated) {
      client.receive_until("\"state\":\"recording\"", 10s);
      program.terminate();
    }
    EXPECT_TRUE(client.receive_until("\"state\":\"ended\"", 30s)) << c.keys;
    // Its connection ends with it, not when an idle connection's time is up.
    EXPECT_TRUE(client.receive_until_closed(5s)) << c.keys;
    if (c.cause == "break") {
      EXPECT_TRUE(program.running()) << "the stream waited for the key after *Break*";
      program.terminate();
    }
    bool ended = false;
    const std::string stream = client.dechunked_body(ended);
    EXPECT_TRUE(ended) << c.keys << ": no last chunk";
    const std::size_t last_state = stream.rfind("event: state\n");
    ASSERT_NE(last_state, std::string::npos) << c.keys;
    const std::string state = stream.substr(last_state);
    EXPECT_NE(state.find("\"state\":\"ended\""), std::string::npos) << state;
    EXPECT_NE(state.find("\"program_ended\":{\"cause\":\"" + c.cause + "\"}"), std::string::npos) << state;
    if (c.binary == CHARTREC_BINARY) {
      EXPECT_NE(state.find("\"ended\":{\"cause\":\"" + c.cause + "\""), std::string::npos) << "the recording's end";
    }
    EXPECT_EQ(program.wait_for_exit(15s), c.exit_status) << c.keys;
  }
}

TEST(WebServer, BeyondLoopbackOnlyWithALoginThatIsKeptFromOthers) {
  TempDir dir;
  dir.write("open", "lab:s3cret\n");
  chmod(dir.path("open").c_str(), 0644);
  dir.write("group", "lab:s3cret\n");
  chmod(dir.path("group").c_str(), 0640);
  dir.write("run.dat", "    0.00     1.000 \r\n");
  struct Case {
    std::string binary;
    std::string arguments;
  };
  const Case cases[] = {
      {CHARTREC_BINARY, "--serve=0.0.0.0:0"},
      {VOLTMON_BINARY, "--serve=[::]:0"},
      {CHARTREC_BINARY, "--serve=0.0.0.0:0 --serve-auth=" + dir.path("open")},
      {VOLTMON_BINARY, "--serve=0.0.0.0:0 --serve-auth=" + dir.path("group")},
      {CHARTREC_BINARY, "--serve=0.0.0.0:0 --serve-auth=" + dir.path("missing")},
      {CHARTVIEW_BINARY, "--serve=0.0.0.0:0 " + dir.path("run.dat")},
      {CHARTVIEW_BINARY, "--serve=0.0.0.0:0 --serve-auth=" + dir.path("open") + " " + dir.path("run.dat")},
  };
  for (const Case& c : cases) {
    const std::string command = c.binary + " --display=headless --keys= " + c.arguments + " </dev/null >" +
                                dir.path("out") + " 2>" + dir.path("err");
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status)) << c.arguments;
    EXPECT_EQ(WEXITSTATUS(status), 2) << c.arguments;
    const std::string err = dir.read("err");
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  }
}

TEST(WebServer, ALoginIsAskedForAndChecked) {
  TempDir dir;
  dir.write("login", "lab:s3cret\n");
  chmod(dir.path("login").c_str(), 0600);
  ServedProgram program(VOLTMON_BINARY,
                        {"--display=headless", "--serve=127.0.0.1:0", "--serve-auth=" + dir.path("login"),
                         "--keys={wait 30}"},
                        dir);
  ASSERT_NE(program.port(), 0) << program.read_err();
  struct Case {
    std::string authorization;
    int status;
  };
  const Case cases[] = {
      {"", 401},
      {"Authorization: Basic bGFiOnMzY3JldA==\r\n", 200},  // lab:s3cret
      {"Authorization: basic bGFiOnMzY3JldA==\r\n", 200},
      {"Authorization: Basic bGFiOnMzY3JldABtb3Jl\r\n", 401},  // lab:s3cret, a NUL and "more"
      {"Authorization: Basic bGFiOnMzY3JldHg=\r\n", 401},  // lab:s3cretx
      {"Authorization: Basic bGFi\r\n", 401},              // lab
      {"Authorization: Bearer bGFiOnMzY3JldA==\r\n", 401},
  };
  for (const Case& c : cases) {
    LoopbackClient client(program.port());
    client.send(get_request("/metrics", c.authorization));
    client.receive_until_closed(5s);
    EXPECT_EQ(client.status(), c.status) << c.authorization;
    if (c.status == 401) {
      EXPECT_NE(client.received().find("WWW-Authenticate: Basic"), std::string::npos);
    } else {
      EXPECT_NE(client.body().find("voltmon_build_info{version="), std::string::npos);
    }
  }
}

}  // namespace

#endif
