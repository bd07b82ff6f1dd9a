#include "outlets/lab/store_asker.h"

#include <curl/curl.h>
#include <signal.h>

#include <stdexcept>

#include "outlets/lab/store_transfer.h"

namespace outlets::lab {
namespace {

// With nothing to do, the thread still sleeps no longer than this between
// looks at its transfers; a question or the asker's end wakes it at once.
constexpr int idle_wait_ms = 60'000;
// Questions to the one store go over no more connections than this at once.
constexpr long connections_to_the_store = 8;

}  // namespace

struct StoreAsker::Question {
  std::vector<std::string> paths;
  Then then;
  Replies replies;
  std::size_t left = 0;
};

// One path of a question in flight.
struct StoreAsker::Transfer {
  std::shared_ptr<Question> question;
  std::size_t index = 0;
  std::string body;
  CURL* easy = nullptr;
};

struct StoreAsker::Multi {
  CURLM* handle = nullptr;
  Multi() {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    handle = curl_multi_init();
    if (handle == nullptr) throw std::runtime_error("cannot start libcurl");
    curl_multi_setopt(handle, CURLMOPT_MAX_HOST_CONNECTIONS, connections_to_the_store);
  }
  ~Multi() { curl_multi_cleanup(handle); }
};

StoreAsker::StoreAsker(std::string base_url, std::chrono::milliseconds allowed)
    : base_url_(store_base_url(std::move(base_url))), allowed_(allowed), multi_(std::make_unique<Multi>()) {
  // Signals stay with the program's own thread, which waits for them.
  sigset_t all;
  sigset_t previous;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, &previous);
  thread_ = std::thread([this] { serve(); });
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

StoreAsker::~StoreAsker() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  curl_multi_wakeup(multi_->handle);
  thread_.join();
}

void StoreAsker::ask(std::vector<std::string> paths, Then then) {
  auto question = std::make_shared<Question>();
  question->paths = std::move(paths);
  question->then = std::move(then);
  {
    const std::lock_guard lock(mutex_);
    coming_.push_back(std::move(question));
  }
  curl_multi_wakeup(multi_->handle);
}

void StoreAsker::serve() {
  while (true) {
    std::deque<std::shared_ptr<Question>> taken;
    {
      const std::lock_guard lock(mutex_);
      if (stopping_) break;
      taken.swap(coming_);
    }
    for (const std::shared_ptr<Question>& question : taken) start(question);
    int running = 0;
    curl_multi_perform(multi_->handle, &running);
    finish_transfers();
    // libcurl shortens the wait to its own next timeout.
    curl_multi_poll(multi_->handle, nullptr, 0, idle_wait_ms, nullptr);
  }
  // What is still in flight is dropped unanswered.
  for (auto& [easy, transfer] : in_flight_) {
    curl_multi_remove_handle(multi_->handle, easy);
    curl_easy_cleanup(easy);
  }
  in_flight_.clear();
}

void StoreAsker::start(const std::shared_ptr<Question>& question) {
  question->replies.resize(question->paths.size());
  question->left = question->paths.size();
  if (question->left == 0) {
    question->then(question->replies);
    return;
  }
  for (std::size_t i = 0; i < question->paths.size(); ++i) {
    auto transfer = std::make_unique<Transfer>();
    transfer->question = question;
    transfer->index = i;
    transfer->easy = curl_easy_init();
    if (transfer->easy == nullptr) {
      question->replies[i].error = "cannot start libcurl";
      if (--question->left == 0) question->then(question->replies);
      continue;
    }
    prepare_store_get(transfer->easy, base_url_ + question->paths[i], allowed_, transfer->body);
    curl_multi_add_handle(multi_->handle, transfer->easy);
    in_flight_.emplace(transfer->easy, std::move(transfer));
  }
}

void StoreAsker::finish_transfers() {
  int queued = 0;
  while (CURLMsg* message = curl_multi_info_read(multi_->handle, &queued)) {
    if (message->msg != CURLMSG_DONE) continue;
    CURL* easy = message->easy_handle;
    const CURLcode result = message->data.result;
    const auto found = in_flight_.find(easy);
    if (found == in_flight_.end()) continue;
    const std::unique_ptr<Transfer> transfer = std::move(found->second);
    in_flight_.erase(found);
    Question& question = *transfer->question;
    question.replies[transfer->index] = store_reply(easy, result, std::move(transfer->body));
    curl_multi_remove_handle(multi_->handle, easy);
    curl_easy_cleanup(easy);
    if (--question.left == 0) question.then(question.replies);
  }
}

}  // namespace outlets::lab
