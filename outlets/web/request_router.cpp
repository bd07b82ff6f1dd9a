/*
 * Decides each request's answer. route refuses in a fixed order: an oversize head, a NUL in the
 * target, a foreign Host, a held login, a wrong login, then a full server. It then sends /marks to
 * mark_write and other GET or HEAD requests to resource, which picks by path. Answers of a kind
 * other than text carry only their kind and headers, and the server makes their bodies. Refusals
 * close the connection.
 */
#include "outlets/web/request_router.h"

#include "outlets/web/host_header.h"
#include "outlets/web/metrics_text.h"
#include "outlets/web/page_files.h"
#include "outlets/web/status_json.h"

namespace outlets::web {

Answer text_answer(unsigned status, std::string body) {
  Answer answer;
  answer.status = status;
  answer.body = std::move(body) + "\n";
  return answer;
}

namespace {

// A refused request says why in one line and ends its connection.
Answer refusal(unsigned status, std::string body) {
  Answer answer = text_answer(status, std::move(body));
  answer.close_connection = true;
  return answer;
}

Answer busy(std::string body) {
  Answer answer = refusal(503, std::move(body));
  answer.headers.emplace_back("Retry-After", "5");
  return answer;
}

std::string_view content_type_of(std::string_view name) {
  const auto ends_with = [&](std::string_view suffix) { return name.ends_with(suffix); };
  if (ends_with(".html")) return "text/html; charset=utf-8";
  if (ends_with(".css")) return "text/css; charset=utf-8";
  if (ends_with(".js")) return "text/javascript; charset=utf-8";
  if (ends_with(".svg")) return "image/svg+xml";
  if (ends_with(".png")) return "image/png";
  if (ends_with(".ico")) return "image/x-icon";
  return "application/octet-stream";
}

std::optional<Answer> page_file(std::string_view path) {
  // / serves index.html. Any other path drops its slash, so /page.css names page.css, and must
  // match a built-in file exactly.
  const std::string_view name = path == "/" ? "index.html" : path.substr(1);
  for (const PageFile& file : page_files()) {
    if (file.name != name) continue;
    Answer answer;
    answer.content_type = content_type_of(file.name);
    answer.body = file.bytes;
    return answer;
  }
  return std::nullopt;
}

bool is_review_path(std::string_view path) {
  return path == "/recordings" || path == "/history" || path == "/history.csv";
}

bool is_live_path(std::string_view path) {
  return path == "/events" || path == "/metrics" || path == "/recording";
}

Answer resource(const Request& request, const RouterSettings& settings, const WatchedProgram& program) {
  const std::string_view path = request.path;
  // A store's server answers /recorders and the history from the store; /recordings, which is for
  // files, is refused next.
  if (settings.store && (path == "/recorders" || path == "/history" || path == "/history.csv")) {
    Answer answer;
    answer.kind = Answer::Kind::store_review;
    return answer;
  }
  if (settings.store && is_review_path(path)) return text_answer(404, "Not found: this server reads a store, not files");
  if (is_review_path(path)) {
    Answer answer;
    answer.kind = Answer::Kind::review;
    return answer;
  }
  // A viewer has no live recording: its stream, metrics and data file answer 404, and /status is
  // the viewer's own.
  if (!settings.live && is_live_path(path)) return text_answer(404, "Not found: a viewer has nothing live to serve");
  if (!settings.live && path == "/status") {
    Answer answer;
    answer.content_type = "application/json";
    answer.body = viewer_status_json(program);
    return answer;
  }
  if (path == "/events") {
    Answer answer;
    answer.kind = Answer::Kind::event_stream;
    answer.content_type = "text/event-stream";
    // Asks a proxy in front not to buffer the stream, so that events arrive as they are sent.
    answer.headers.emplace_back("X-Accel-Buffering", "no");
    // A stream ends only when the program does: its client has nothing
    // to ask on the same connection after it, and learns of the end by
    // the close.
    answer.close_connection = true;
    return answer;
  }
  if (path == "/metrics") {
    Answer answer;
    answer.content_type = "text/plain; version=0.0.4; charset=utf-8";
    answer.body = metrics_text(program);
    return answer;
  }
  if (path == "/status") {
    Answer answer;
    answer.content_type = "application/json";
    answer.body = status_json(program);
    return answer;
  }
  if (path == "/recording") {
    if (!program.has_data_file()) return text_answer(404, "No data file: no recording with a file yet");
    Answer answer;
    answer.kind = Answer::Kind::data_file;
    return answer;
  }
  // Built-in files come last, so none of them can take the paths above.
  if (std::optional<Answer> file = page_file(path)) return *file;
  return text_answer(404, "Not found");
}

// The one write: its origin and body are checked where it is made.
Answer mark_write(const Request& request, const RouterSettings& settings) {
  // A viewer answers 404 before the method is looked at.
  if (!settings.live) return text_answer(404, "Not found: a viewer has no recording to mark");
  if (request.method != "POST") {
    Answer answer = refusal(405, "Only POST");
    answer.headers.emplace_back("Allow", "POST");
    return answer;
  }
  Answer answer;
  answer.kind = Answer::Kind::mark_write;
  // The server hands the body to the mark's checks. route returns before adding its own
  // Cache-Control, so it is set here.
  answer.headers.emplace_back("Cache-Control", "no-store");
  return answer;
}

}  // namespace

bool logged_in(const Request& request, const RouterSettings& settings) {
  // No credentials set, or an empty one, leaves the server open.
  if (!settings.credentials || !*settings.credentials) return true;
  // A request without a login is refused when credentials are set.
  return request.login && credentials_match(**settings.credentials, request.login->first, request.login->second);
}

Answer route(const Request& request, const RouterSettings& settings, const WatchedProgram& program) {
  if (request.head_bytes > head_limit) return refusal(431, "Request head larger than 8 KiB");
  if (request.nul_in_target) return refusal(400, "A NUL byte in the path or the query");
  // Only a loopback server checks, and a request without a Host passes.
  if (settings.loopback && request.host && !names_loopback(*request.host)) {
    return refusal(421, "This server answers only to localhost");
  }
  // Only a request that carries a login is refused as held, before its login is compared. One
  // without a login goes on to the 401, so the browser can still ask.
  if (request.login && request.login_held) {
    Answer answer = refusal(429, "Too many wrong logins from this address: try again later");
    answer.headers.emplace_back("Retry-After", std::to_string(request.login_held->count()));
    return answer;
  }
  if (!logged_in(request, settings)) {
    Answer answer = text_answer(401, "Log in to see this");
    answer.asks_login = true;
    return answer;
  }
  // Counted once the login is known: those without make way first.
  if (!request.within_limit) return busy("Too many connections: try again later");
  // Comes before the method check, so /marks keeps its own POST-only rule.
  if (request.path == "/marks") return mark_write(request, settings);
  if (request.method != "GET" && request.method != "HEAD") {
    Answer answer = refusal(405, "Only GET and HEAD");
    answer.headers.emplace_back("Allow", "GET, HEAD");
    return answer;
  }
  // Only a stream needs a stream place.
  if (request.path == "/events" && !request.room_for_stream) return busy("Too many event streams: try again later");
  Answer answer = resource(request, settings, program);
  // Every answer that resource gives, 404s included, is marked no-store.
  answer.headers.emplace_back("Cache-Control", "no-store");
  return answer;
}

}  // namespace outlets::web
