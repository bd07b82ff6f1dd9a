#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <string_view>

namespace outlets::ship {

// What the store said to one post.
struct StoreAnswer {
  enum class Kind {
    acknowledged,  // 2xx: the lines are the store's
    bad_lines,     // 400: the store refuses something in the lines themselves
    refused,       // another 4xx: the store refuses us (the address, a login); tried again later
    unavailable,   // no answer, 5xx or 429: tried again later
    interrupted,   // the shipper is stopping
  };
  Kind kind = Kind::unavailable;
  long status = 0;      // the HTTP status; 0 without an answer
  std::string message;  // the store's words, or why there was no answer
};

// Posts line-protocol text to the store's write URL over HTTP (libcurl),
// one post at a time; a post in progress ends at once when interrupted.
class StoreClient {
 public:
  explicit StoreClient(std::string url);
  ~StoreClient();
  StoreClient(const StoreClient&) = delete;
  StoreClient& operator=(const StoreClient&) = delete;

  StoreAnswer post(std::string_view lines);
  // The same in steps, so that other work is done while the store takes
  // the lines: begins the post (the lines must stay as they are until its
  // end), gives the connection what it takes now without waiting, and
  // waits for the answer.
  void begin_post(std::string_view lines);
  void send_some();
  StoreAnswer finish_post();
  // From any thread: the post in progress, and every later one, ends as
  // interrupted.
  void interrupt();
  const std::string& url() const { return url_; }

 private:
  struct Curl;
  std::string url_;
  std::unique_ptr<Curl> curl_;
  std::string answer_text_;
  std::atomic<bool> interrupted_{false};
};

// Adds "precision=ms" to a write URL that names no precision.
std::string with_millisecond_precision(std::string url);

}  // namespace outlets::ship
