#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/loopback_client.h"
#include "tests/served_answers.h"
#include "tests/served_program.h"
#include "tests/temp_dir.h"

#if defined(CHARTREC_BINARY)

namespace {

using namespace std::chrono_literals;

struct Posted {
  int status = 0;
  std::string body;
};

Posted post_mark(std::uint16_t port, const std::string& body, const std::string& extra_headers = "") {
  LoopbackClient client(port);
  client.send("POST /marks HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
              "\r\nConnection: close\r\nContent-Type: application/json\r\nContent-Length: " +
              std::to_string(body.size()) + "\r\n" + extra_headers + "\r\n" + body);
  client.receive_until_closed(10s);
  return {client.status(), client.body()};
}

std::string file_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// A mark posted from the server's own origin reaches the events file with
// its note; one from another site's page does not.
TEST(WebMarksServer, APostedMarkReachesTheEventsFileWithItsNote) {
  TempDir dir;
  const std::string data = dir.path("run.dat");
  ServedProgram recorder(CHARTREC_BINARY, {"--record", "--file=" + data, "--rate=20", "--serve=127.0.0.1:0"}, dir);
  ASSERT_NE(recorder.port(), 0) << recorder.read_err();
  const std::string own = "Origin: http://127.0.0.1:" + std::to_string(recorder.port()) + "\r\n";
  const std::string note = "added reagent \xc2\xb7 \xe8\xa9\xa6\xe8\x96\xac";
  Posted placed;
  for (int attempt = 0; attempt < 50 && placed.status != 202; ++attempt) {
    std::this_thread::sleep_for(100ms);  // until the recording has taken its first turn
    placed = post_mark(recorder.port(), R"({"note":")" + note + R"("})", own);
  }
  EXPECT_EQ(placed.status, 202) << placed.body;
  EXPECT_EQ(placed.body, R"({"mark":1,"note":")" + note + "\"}\n");
  EXPECT_EQ(post_mark(recorder.port(), R"({"note":"from elsewhere"})", "Origin: http://evil.example\r\n").status, 403);
  std::string events;
  for (int i = 0; i < 50 && events.find("\"note\"") == std::string::npos; ++i) {
    std::this_thread::sleep_for(100ms);
    events = file_text(data + ".events");
  }
  EXPECT_NE(events.find(R"("mark":1,"scan":)"), std::string::npos) << events;
  EXPECT_NE(events.find(R"("note":")" + note + "\"}"), std::string::npos) << events;
  EXPECT_EQ(events.find("from elsewhere"), std::string::npos) << events;
  recorder.terminate();
  EXPECT_EQ(recorder.wait_for_exit(10s), 0) << recorder.read_err();
}

// Marks posted a thousand a second for five seconds, from the page's own
// origin, beside a recording at the shortest interval: the few a second
// that are taken reach the events file, the rest are refused at once, and
// the recording misses no scan.
TEST(WebMarksServer, AFloodOfMarksCostsTheRecordingNoScanAndFillsNoDisk) {
  TempDir dir;
  const std::string data = dir.path("run.dat");
  ServedProgram recorder(CHARTREC_BINARY, {"--record", "--file=" + data, "--interval=0", "--serve=127.0.0.1:0"}, dir);
  ASSERT_NE(recorder.port(), 0) << recorder.read_err();
  const std::string own = "Origin: http://127.0.0.1:" + std::to_string(recorder.port()) + "\r\n";
  const std::string body = R"({"note":"flood"})";
  int status = 0;
  for (int attempt = 0; attempt < 100 && status != 202; ++attempt) {
    std::this_thread::sleep_for(50ms);  // until the recording takes marks
    status = post_mark(recorder.port(), body, own).status;
  }
  ASSERT_EQ(status, 202);

  // Four senders, each one post every 4 ms, as a script in a loop would.
  constexpr int senders = 4;
  constexpr auto each_every = 4ms;
  constexpr auto flood = 5s;
  std::vector<std::map<int, int>> answers(senders);  // by status
  std::vector<std::thread> threads;
  const auto start = std::chrono::steady_clock::now();
  for (int s = 0; s < senders; ++s) {
    threads.emplace_back([&, s] {
      for (auto next = start + s * 1ms; next < start + flood; next += each_every) {
        std::this_thread::sleep_until(next);
        ++answers[s][post_mark(recorder.port(), body, own).status];
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::map<int, int> counted;
  for (const auto& sender : answers) {
    for (const auto& [code, times] : sender) counted[code] += times;
  }
  const int sent = counted[202] + counted[429];
  EXPECT_EQ(sent, senders * 1250) << "answers other than 202 and 429";
  // A burst of 5 and then 2 a second are taken, nothing more.
  EXPECT_GE(counted[202], 5);
  EXPECT_LE(counted[202], 5 + 2 * int(seconds + 1));

  std::this_thread::sleep_for(1s);  // the marks taken reach the file
  const std::string metrics = fetch(recorder.port(), "/metrics", status);
  ASSERT_EQ(status, 200);
  EXPECT_EQ(metric(metrics, "chartrec_missed_scans_total"), 0.0);
  EXPECT_EQ(metric(metrics, "chartrec_marks_total"), double(counted[202] + 1));
  EXPECT_GT(metric(metrics, "chartrec_scans_total"), 5.0 / 0.055);
  recorder.terminate();
  EXPECT_EQ(recorder.wait_for_exit(10s), 0) << recorder.read_err();

  const std::string events = file_text(data + ".events");
  std::size_t mark_lines = 0;
  for (std::size_t at = events.find("\"event\":\"mark\""); at != std::string::npos;
       at = events.find("\"event\":\"mark\"", at + 1)) {
    ++mark_lines;
  }
  EXPECT_EQ(mark_lines, std::size_t(counted[202] + 1));
  EXPECT_LT(events.size(), 200u * (mark_lines + 5)) << "more than the marks' lines";
}

}  // namespace

#endif
