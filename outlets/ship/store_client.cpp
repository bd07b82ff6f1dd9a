/*
 * A libcurl easy handle, driven through a multi handle, posts line text so that a post can be
 * started, pushed on without blocking, and finished with a poll that interrupt can wake from
 * another thread. begin_post resets the one easy handle and adds it to the multi; finish_post runs
 * it to its end, removes it, and turns the result and HTTP status into a StoreAnswer. The handles
 * and answer buffer are reused, so a post must be finished before the next begins. interrupted_ is
 * never cleared.
 */
#include "outlets/ship/store_client.h"

#include <curl/curl.h>

#include <stdexcept>

namespace outlets::ship {
namespace {

// A post that takes longer than this is given up and tried again.
constexpr long post_timeout_ms = 60'000;
constexpr long connect_timeout_ms = 10'000;
// The longest the store's words are kept, for the log.
constexpr std::size_t longest_message = 400;

std::size_t keep_answer(char* data, std::size_t size, std::size_t count, void* user) {
  auto& answer = *static_cast<std::string*>(user);
  // Keeps at most longest_message bytes: with 300 kept and 250 arriving, 100 are appended.
  if (answer.size() < longest_message) answer.append(data, std::min(size * count, longest_message - answer.size()));
  // The whole size is returned anyway, since libcurl fails a transfer whose callback takes less.
  return size * count;
}

StoreAnswer::Kind kind_of(long status) {
  if (status >= 200 && status < 300) return StoreAnswer::Kind::acknowledged;
  if (status == 400) return StoreAnswer::Kind::bad_lines;
  // Status 0, where no answer came, counts as unavailable.
  if (status == 429 || status >= 500 || status < 200) return StoreAnswer::Kind::unavailable;
  // Any other 4xx, and 3xx, since redirects are not followed.
  return StoreAnswer::Kind::refused;
}

}  // namespace

struct StoreClient::Curl {
  CURLM* multi = nullptr;
  CURL* easy = nullptr;
  // No "Expect: 100-continue": the lines go at once, without a round trip
  // first.
  curl_slist* headers = nullptr;
  Curl() {
    // A handle that fails to start throws std::runtime_error from the StoreClient's constructor.
    curl_global_init(CURL_GLOBAL_DEFAULT);
    multi = curl_multi_init();
    easy = curl_easy_init();
    // An empty "Expect:" header keeps libcurl from sending its own.
    headers = curl_slist_append(curl_slist_append(nullptr, "Expect:"), "Content-Type: text/plain; charset=utf-8");
    if (multi == nullptr || easy == nullptr || headers == nullptr) throw std::runtime_error("cannot start libcurl");
  }
  ~Curl() {
    curl_slist_free_all(headers);
    curl_easy_cleanup(easy);
    curl_multi_cleanup(multi);
  }
};

std::string with_millisecond_precision(std::string url) {
  // Any URL that already names a precision is kept as it is.
  if (url.find("precision=") != std::string::npos) return url;
  url += url.find('?') == std::string::npos ? "?precision=ms" : "&precision=ms";
  return url;
}

StoreClient::StoreClient(std::string url) : url_(with_millisecond_precision(std::move(url))), curl_(std::make_unique<Curl>()) {}

StoreClient::~StoreClient() = default;

void StoreClient::interrupt() {
  interrupted_ = true;
  // Wakes a curl_multi_poll in finish_post, which then sees the flag.
  curl_multi_wakeup(curl_->multi);
}

StoreAnswer StoreClient::post(std::string_view lines) {
  begin_post(lines);
  return finish_post();
}

void StoreClient::begin_post(std::string_view lines) {
  CURL* easy = curl_->easy;
  answer_text_.clear();
  // Clears the last post's options, so each post starts from the same settings.
  curl_easy_reset(easy);
  curl_easy_setopt(easy, CURLOPT_URL, url_.c_str());
  // libcurl does not copy these bytes, hence the lines must stay until the post ends.
  curl_easy_setopt(easy, CURLOPT_POSTFIELDS, lines.data());
  curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(lines.size()));
  curl_easy_setopt(easy, CURLOPT_HTTPHEADER, curl_->headers);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, keep_answer);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, &answer_text_);
  curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, post_timeout_ms);
  curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, connect_timeout_ms);
  // No signals for timeouts, as needed off the main thread.
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  // The store's address is the one given, never one a redirect names.
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_multi_add_handle(curl_->multi, easy);
  // A first push without waiting.
  send_some();
}

void StoreClient::send_some() {
  int running = 0;
  // Nothing is sent once interrupted.
  if (!interrupted_) curl_multi_perform(curl_->multi, &running);
}

StoreAnswer StoreClient::finish_post() {
  CURL* easy = curl_->easy;
  // Starts at 1 so that the loop performs at least once.
  int running = 1;
  CURLcode result = CURLE_OK;
  while (running > 0 && !interrupted_) {
    curl_multi_perform(curl_->multi, &running);
    // Waits for the socket, libcurl's own next timeout (when sooner) or an
    // interruption.
    if (running > 0) curl_multi_poll(curl_->multi, nullptr, 0, 1000, nullptr);
  }
  int queued = 0;
  // Reads the done transfer's result; an unfinished, interrupted post leaves it CURLE_OK.
  while (CURLMsg* message = curl_multi_info_read(curl_->multi, &queued)) {
    if (message->msg == CURLMSG_DONE) result = message->data.result;
  }
  // Removed so that the next begin_post can add the handle again.
  curl_multi_remove_handle(curl_->multi, easy);
  // An interruption is reported before any result.
  if (interrupted_) return {StoreAnswer::Kind::interrupted, 0, "stopping"};
  if (result != CURLE_OK) return {StoreAnswer::Kind::unavailable, 0, curl_easy_strerror(result)};
  long status = 0;
  curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
  return {kind_of(status), status, answer_text_};
}

}  // namespace outlets::ship
