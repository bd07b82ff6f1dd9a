#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "outlets/lab/store_reader.h"

namespace outlets::lab {

// Asks the store on a thread of its own, over libcurl's multi interface, so
// that whoever asks never waits: the questions of a request are asked at
// once, beside those of other requests, each given up after the time
// allowed. The thread sleeps until a question comes or a transfer moves,
// and ends at once when the asker is destroyed, whatever is pending.
class StoreAsker {
 public:
  using Replies = std::vector<StoreReply>;
  // Runs on the asker's thread with the replies, in the order asked.
  using Then = std::function<void(Replies& replies)>;

  StoreAsker(std::string base_url, std::chrono::milliseconds allowed);
  ~StoreAsker();
  StoreAsker(const StoreAsker&) = delete;
  StoreAsker& operator=(const StoreAsker&) = delete;

  // Asks every path (below the base URL, already encoded) at once; `then`
  // runs once each is answered or given up, unless the asker ends first.
  void ask(std::vector<std::string> paths, Then then);
  const std::string& base_url() const { return base_url_; }

 private:
  struct Question;
  struct Transfer;
  struct Multi;

  void serve();
  void start(const std::shared_ptr<Question>& question);
  void finish_transfers();

  std::string base_url_;
  std::chrono::milliseconds allowed_;
  std::unique_ptr<Multi> multi_;
  std::mutex mutex_;
  std::deque<std::shared_ptr<Question>> coming_;
  bool stopping_ = false;
  // The asker's thread's own: each transfer by its libcurl handle.
  std::unordered_map<void*, std::unique_ptr<Transfer>> in_flight_;
  std::thread thread_;
};

}  // namespace outlets::lab
