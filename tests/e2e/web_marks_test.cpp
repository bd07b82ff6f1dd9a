#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "tests/loopback_client.h"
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

}  // namespace

#endif
