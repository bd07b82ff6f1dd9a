#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "outlets/web/web_server.h"
#include "record_index/host_files.h"
#include "tests/loopback_client.h"
#include "tests/memory_source.h"

namespace {

using namespace std::chrono_literals;

// Holds whoever reads past a file's first bytes until the test lets them
// through (or long after the test has failed).
class Gate {
 public:
  void wait() {
    std::unique_lock lock(mutex_);
    opened_.wait_for(lock, 20s, [this] { return open_; });
  }
  void open() {
    {
      const std::lock_guard lock(mutex_);
      open_ = true;
    }
    opened_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable opened_;
  bool open_ = false;
};

// A data file too large to be read on the server's thread, whose records
// come only through the gate.
class HeldDataFile : public record_index::HostDataFile {
 public:
  HeldDataFile(const std::string& text, Gate& gate) : source_(text, gate) {}
  console::DataSource& data() override { return source_; }
  std::optional<std::string> saved_index() override { return std::nullopt; }
  void keep_index(std::string_view) override {}

 private:
  struct HeldSource : MemorySource {
    HeldSource(const std::string& text, Gate& gate) : MemorySource(text), gate_(gate) {}
    std::string_view bytes(std::uint64_t offset, std::uint64_t length) override {
      gate_.wait();
      return MemorySource::bytes(offset, length);
    }
    Gate& gate_;
  };
  HeldSource source_;
};

class HeldFiles : public record_index::HostFiles {
 public:
  explicit HeldFiles(std::string text) : text_(std::move(text)) {}
  std::unique_ptr<record_index::HostDataFile> open_data_file(const std::string&) override {
    return std::make_unique<HeldDataFile>(text_, gate);
  }
  std::unique_ptr<console::DataSource> open_events_file(const std::string&) override {
    return std::make_unique<MemorySource>();
  }
  Gate gate;

 private:
  std::string text_;
};

struct Reply {
  int status = 0;
  std::string body;
};

Reply get(std::uint16_t port, std::string_view path) {
  LoopbackClient client(port);
  client.send(get_request(path));
  client.receive_until_closed(5s);
  return {client.status(), client.body()};
}

// Some 37 MB of records: more than the server reads on its own thread.
std::string month_like_records() {
  std::string text;
  char line[64];
  for (int i = 0; i < 1'200'000; ++i) {
    std::snprintf(line, sizeof line, "%8.2f %9.3f %9.3f \r\n", i * 0.05, (i % 977) * 1.5, -(i % 613) * 0.5);
    text += line;
  }
  return text;
}

// A server on a free loopback port that reviews month.dat from `files`.
// Its texts are moved in whole: GCC 12's optimiser takes a literal's
// assignment here for an overlapping copy.
outlets::web::ServerSettings reviewing(HeldFiles& files) {
  outlets::web::ServerSettings settings;
  settings.address.port = 0;
  settings.program_name = std::string("chartrec");
  settings.version = std::string("1");
  settings.files = &files;
  settings.review_paths = {"month.dat"};
  return settings;
}

// While a large file is indexed, the server answers at once: what is
// ready, with the file said to be indexing, and the live paths as ever;
// once the file is read, its recordings.
TEST(WebReviewIndexing, TheServerAnswersWhileALargeFileIsIndexed) {
  HeldFiles files(month_like_records());
  outlets::web::WebServer server(reviewing(files));
  const std::string url = server.url();
  const auto port = static_cast<std::uint16_t>(std::stoi(url.substr(url.rfind(':') + 1)));

  const Reply indexing = get(port, "/recordings");
  ASSERT_EQ(indexing.status, 200);
  EXPECT_NE(indexing.body.find(R"("recordings":[],"indexing":true,"indexed":0)"), std::string::npos) << indexing.body;
  EXPECT_EQ(get(port, "/metrics").status, 200);
  const Reply history = get(port, "/history?columns=10");
  EXPECT_EQ(history.status, 503);
  EXPECT_NE(history.body.find(R"("indexing":true)"), std::string::npos) << history.body;

  files.gate.open();
  Reply indexed;
  for (const auto end = std::chrono::steady_clock::now() + 10s; std::chrono::steady_clock::now() < end;) {
    indexed = get(port, "/recordings");
    if (indexed.body.find(R"("indexing":false)") != std::string::npos) break;
    std::this_thread::sleep_for(20ms);
  }
  EXPECT_NE(indexed.body.find(R"("records":1200000)"), std::string::npos) << indexed.body;
  EXPECT_NE(indexed.body.find(R"("indexing":false)"), std::string::npos) << indexed.body;
  const Reply answered = get(port, "/history?columns=10");
  EXPECT_EQ(answered.status, 200);
  EXPECT_NE(answered.body.find(R"("records":1200000)"), std::string::npos) << answered.body;
}

}  // namespace
