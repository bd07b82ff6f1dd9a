#pragma once

#include <chrono>
#include <memory>
#include <string>

namespace outlets::lab {

// What the store answered to one question, or why it did not.
struct StoreReply {
  bool answered = false;  // an HTTP answer came, of whatever status
  long status = 0;
  std::string body;
  std::string error;  // why there was no answer, or the store's words beyond 2xx
  bool timed_out = false;  // no answer within the time allowed
  bool ok() const { return answered && status >= 200 && status < 300; }
};

// The store's base URL as its paths are put after it: without a trailing
// slash.
std::string store_base_url(std::string url);

// Asks the store at its base URL (http://HOST:8428) with GET, over libcurl,
// one question at a time, each given up after the time allowed: a store that
// does not answer costs its caller no longer than that. The caller waits:
// a server asks through a StoreAsker instead.
class StoreReader {
 public:
  StoreReader(std::string base_url, std::chrono::milliseconds allowed);
  ~StoreReader();
  StoreReader(const StoreReader&) = delete;
  StoreReader& operator=(const StoreReader&) = delete;

  // path_and_query: below the base URL, already encoded.
  StoreReply get(const std::string& path_and_query);
  const std::string& base_url() const { return base_url_; }

 private:
  struct Curl;
  std::string base_url_;
  std::chrono::milliseconds allowed_;
  std::unique_ptr<Curl> curl_;
};

}  // namespace outlets::lab
