#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "outlets/web/answer_pieces.h"
#include "outlets/web/credentials.h"
#include "outlets/web/watched_program.h"

namespace outlets::web {

// What the server knows of one request once its head has arrived.
struct Request {
  std::string_view method;
  std::string_view path;  // decoded, without the query
  std::optional<std::string_view> host;
  std::size_t head_bytes = 0;
  // A %00 in its path or query, which would cut them short.
  bool nul_in_target = false;
  // From an Authorization: Basic header, decoded.
  std::optional<std::pair<std::string, std::string>> login;
  // How long its address is still held for wrong logins, if it is.
  std::optional<std::chrono::seconds> login_held;
  bool within_limit = true;     // its connection holds a place among the server's
  bool room_for_stream = true;  // among the streams, were it to become one
};

// How the server is set up, as far as answering needs it.
struct RouterSettings {
  bool loopback = true;
  const std::optional<Credentials>* credentials = nullptr;
  // A live program's server; a viewer's has no scans, metrics or data file
  // of a recording that runs.
  bool live = true;
  // A lab's server, which reads the recorders from a store, not from files.
  bool store = false;
};

inline constexpr std::size_t head_limit = 8 * 1024;

// The answer to a request. A stream, the data file, the review's answers
// and a write's are made by the server; every other answer is a text here.
struct Answer {
  enum class Kind { text, event_stream, data_file, review, store_review, mark_write };
  unsigned status = 200;
  Kind kind = Kind::text;
  std::string content_type = "text/plain; charset=utf-8";
  std::string body;
  // The body made as the client reads it, in place of body, when given.
  std::shared_ptr<AnswerPieces> pieces;
  std::vector<std::pair<std::string, std::string>> headers;
  bool close_connection = false;
  bool asks_login = false;  // 401 with a Basic challenge
};

// A text answer of one line: the status and what it says.
Answer text_answer(unsigned status, std::string body);

// Decides the answer: the head's size and target, the Host and login
// checks, the limits, then the path.
Answer route(const Request& request, const RouterSettings& settings, const WatchedProgram& program);

// Whether the request may be answered as far as its login goes.
bool logged_in(const Request& request, const RouterSettings& settings);

// Sent with every answer: nothing of the page may come from elsewhere.
inline constexpr std::string_view content_security_policy =
    "default-src 'none'; script-src 'self'; style-src 'self'; img-src 'self'; connect-src 'self'; "
    "base-uri 'none'; form-action 'none'; frame-ancestors 'none'";

}  // namespace outlets::web
