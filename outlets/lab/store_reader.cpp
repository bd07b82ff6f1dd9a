#include "outlets/lab/store_reader.h"

#include <curl/curl.h>

#include <stdexcept>

#include "outlets/lab/store_transfer.h"

namespace outlets::lab {
namespace {

// An answer larger than this is cut off: a span's columns or events are far
// smaller, and a store gone wrong fills no memory.
constexpr std::size_t longest_answer = std::size_t{64} << 20;

std::size_t keep_answer(char* data, std::size_t size, std::size_t count, void* user) {
  auto& answer = *static_cast<std::string*>(user);
  if (answer.size() + size * count > longest_answer) return 0;
  answer.append(data, size * count);
  return size * count;
}

std::string without_trailing_slash(std::string url) {
  while (!url.empty() && url.back() == '/') url.pop_back();
  return url;
}

}  // namespace

void prepare_store_get(CURL* easy, const std::string& url, std::chrono::milliseconds allowed, std::string& body) {
  curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, keep_answer);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, &body);
  curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(allowed.count()));
  curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(allowed.count()));
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
  // The store's address is the one given, never one a redirect names.
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  // A name the resolver still looks up is left to it at the end, so that
  // a hung name server holds no program's end.
  curl_easy_setopt(easy, CURLOPT_QUICK_EXIT, 1L);
}

StoreReply store_reply(CURL* easy, CURLcode result, std::string body) {
  StoreReply reply;
  if (result != CURLE_OK) {
    reply.error = curl_easy_strerror(result);
    reply.timed_out = result == CURLE_OPERATION_TIMEDOUT;
    return reply;
  }
  reply.answered = true;
  reply.body = std::move(body);
  curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &reply.status);
  if (!reply.ok()) reply.error = "HTTP " + std::to_string(reply.status) + ": " + reply.body.substr(0, 300);
  return reply;
}

std::string store_base_url(std::string url) { return without_trailing_slash(std::move(url)); }

struct StoreReader::Curl {
  CURL* easy = nullptr;
  Curl() {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    easy = curl_easy_init();
    if (easy == nullptr) throw std::runtime_error("cannot start libcurl");
  }
  ~Curl() { curl_easy_cleanup(easy); }
};

StoreReader::StoreReader(std::string base_url, std::chrono::milliseconds allowed)
    : base_url_(store_base_url(std::move(base_url))), allowed_(allowed), curl_(std::make_unique<Curl>()) {}

StoreReader::~StoreReader() = default;

StoreReply StoreReader::get(const std::string& path_and_query) {
  CURL* easy = curl_->easy;
  std::string body;
  curl_easy_reset(easy);
  prepare_store_get(easy, base_url_ + path_and_query, allowed_, body);
  const CURLcode result = curl_easy_perform(easy);
  return store_reply(easy, result, std::move(body));
}

}  // namespace outlets::lab
