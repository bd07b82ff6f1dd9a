/*
 * Answers /recorders, /history and /history.csv from the store. begin parses the query on the
 * server's thread and refuses a bad one at once with 400. A CSV is answered at once as a download;
 * any other request is asked of the store through StoreQuestions, and begin returns none. The
 * reply's callback runs on the asker's thread, where keep makes an Answer of the replies, or a 502
 * or 504 fault, and files it in made_ by connection under made_mutex_. Once the connection is
 * woken, the server's thread takes it with take; forget drops an answer whose request ended first.
 */
#include "outlets/web/store_review.h"

#include "outlets/lab/lab_json.h"
#include "outlets/lab/store_queries.h"
#include "outlets/web/review.h"
#include "outlets/web/review_json.h"
#include "outlets/web/store_csv_download.h"

namespace outlets::web {
namespace {

Answer json_answer(unsigned status, std::string body) {
  Answer answer;
  answer.status = status;
  answer.content_type = "application/json";
  // Every JSON answer ends in a newline and carries no-store, so no cache keeps a store's
  // snapshot.
  answer.body = std::move(body) + "\n";
  answer.headers.emplace_back("Cache-Control", "no-store");
  return answer;
}

// The store did not answer, or not as a store does: said as the gateway's
// fault, with the store named, so that the page can tell it.
Answer store_fault(const std::string& store, const std::string& why) {
  return json_answer(502, error_json("the store at " + store + " " + why));
}

// A store that does not answer in the time allowed is told as the
// gateway's time out; one refused or broken off as its fault.
Answer unanswered(const std::string& store, const lab::StoreReply& reply) {
  Answer answer = store_fault(store, "does not answer: " + reply.error);
  // Only a time out becomes 504; a store that refused or broke off stays 502.
  if (reply.timed_out) answer.status = 504;
  return answer;
}

// The window's edges, each taken once; checked the right way round.
lab::Window window_of(const std::optional<double>& from, const std::optional<double>& to, double now) {
  lab::Window window;
  // A missing edge falls back: to defaults to now, from to a day before to. With now 100000 and
  // neither edge given, the window is 13600 to 100000.
  window.to = to.value_or(now);
  window.from = from.value_or(window.to - default_store_window_seconds);
  // Equal edges pass; only a to before from is refused.
  if (window.to < window.from) throw BadQuery("to must not be before from");
  return window;
}

// A name given twice is refused whatever its values, so ?from=1&from=2 fails rather than one value
// quietly winning.
void take_once(std::vector<std::string>& seen, const std::string& name) {
  for (const std::string& before : seen) {
    if (before == name) throw BadQuery(name + " is given twice");
  }
  seen.push_back(name);
}

}  // namespace

lab::Window parse_recorders_query(const QueryArguments& arguments, double now) {
  std::optional<double> from;
  std::optional<double> to;
  std::vector<std::string> seen;
  for (const auto& [name, value] : arguments) {
    take_once(seen, name);
    if (name == "from") {
      from = seconds_of(name, value);
    } else if (name == "to") {
      to = seconds_of(name, value);
    } else {
      throw BadQuery("unknown argument '" + shown(name) + "'");
    }
  }
  return window_of(from, to, now);
}

lab::SpanRequest parse_store_history_query(const QueryArguments& arguments, double now, bool with_columns) {
  lab::SpanRequest request;
  request.columns = default_columns;
  std::optional<double> from;
  std::optional<double> to;
  std::vector<std::string> seen;
  for (const auto& [name, value] : arguments) {
    take_once(seen, name);
    if (name == "host") {
      request.host = value;
    } else if (name == "file") {
      request.file = value;
    } else if (name == "from") {
      from = seconds_of(name, value);
    } else if (name == "to") {
      to = seconds_of(name, value);
    } else if (name == "columns" && with_columns) {
      request.columns = columns_of(value);
    } else {
      throw BadQuery("unknown argument '" + shown(name) + "'");
    }
  }
  // The check comes after the loop, so the order of the arguments does not matter.
  if (request.host.empty() || request.file.empty()) throw BadQuery("host and file name the recorder: give both");
  request.window = window_of(from, to, now);
  return request;
}

StoreReview::StoreReview(std::string base_url, std::function<double()> now, std::chrono::milliseconds allowed)
    : now_(std::move(now)), questions_(std::move(base_url), allowed) {}

std::optional<Answer> StoreReview::begin(const void* connection, std::string_view path,
                                         const QueryArguments& arguments) {
  try {
    if (path == "/history.csv") return csv(arguments);
    if (path == "/recorders") {
      ask_recorders(connection, arguments);
    } else {
      ask_history(connection, arguments);
    }
    return std::nullopt;
  } catch (const BadQuery& bad) {
    return json_answer(400, error_json(bad.what()));
  }
}

std::optional<Answer> StoreReview::take(const void* connection) {
  // The lock is needed because keep writes made_ from the asker's thread.
  const std::lock_guard lock(made_mutex_);
  const auto made = made_.find(connection);
  // None either means the answer is not made yet or the connection asked nothing of the store;
  // answer() relies on this to tell a woken connection from a new request.
  if (made == made_.end()) return std::nullopt;
  Answer answer = std::move(made->second);
  made_.erase(made);
  return answer;
}

void StoreReview::forget(const void* connection) {
  const std::lock_guard lock(made_mutex_);
  made_.erase(connection);
}

void StoreReview::keep(const void* connection, const std::function<Answer()>& make) {
  Answer answer;
  try {
    // make runs on the asker's thread. Any exception it throws becomes a 502 naming the store, so
    // the waiting connection always gets an answer.
    answer = make();
  } catch (const lab::UnreadableAnswer& unreadable) {
    answer = store_fault(questions_.base_url(), std::string("answered what cannot be read: ") + unreadable.what());
  } catch (const std::exception& odd) {
    // The JSON library's own complaints of a store's answer of the wrong shape.
    answer = store_fault(questions_.base_url(), std::string("answered what cannot be read: ") + odd.what());
  }
  const std::lock_guard lock(made_mutex_);
  // operator[] replaces any answer already kept for the same connection.
  made_[connection] = std::move(answer);
}

void StoreReview::ask_recorders(const void* connection, const QueryArguments& arguments) {
  // now is read once, so the default window and the recorders' state are judged at the same
  // moment.
  const double now = now_();
  const lab::Window window = parse_recorders_query(arguments, now);
  questions_.ask(StoreQuestions::Waiter::request, connection, {lab::recorders_path(window)},
                 [this, connection, window, now](lab::StoreAsker::Replies& replies) {
                   // The inner lambda captures replies by reference, which holds only because keep
                   // calls it before the callback returns.
                   keep(connection, [&] {
                     if (!replies[0].ok()) return unanswered(questions_.base_url(), replies[0]);
                     return json_answer(200, lab::recorders_json(questions_.base_url(), window, now,
                                                                 lab::read_recorders(replies[0].body)));
                   });
                 });
}

// Made as the client reads it: the store is asked an hour at a time.
Answer StoreReview::csv(const QueryArguments& arguments) {
  // with_columns is false, so the CSV always has the default columns.
  const lab::SpanRequest request = parse_store_history_query(arguments, now_(), false);
  Answer answer;
  answer.content_type = "text/csv; charset=utf-8";
  answer.pieces = std::make_shared<StoreCsvDownload>(questions_, request);
  answer.headers.emplace_back("Cache-Control", "no-store");
  answer.headers.emplace_back(
      "Content-Disposition", "attachment; filename=\"" +
                                 csv_file_name(request.host + "_" + request.file, 1, request.window.from, request.window.to) +
                                 "\"");
  return answer;
}

// The span's columns and its events, asked at once.
void StoreReview::ask_history(const void* connection, const QueryArguments& arguments) {
  const lab::SpanRequest request = parse_store_history_query(arguments, now_());
  // The two paths go in one question, and the replies are read in the same order: replies[0] as
  // the columns, replies[1] as the events.
  questions_.ask(StoreQuestions::Waiter::request, connection,
                 {lab::span_columns_path(request), lab::span_events_path(request)},
                 [this, connection, request](lab::StoreAsker::Replies& replies) {
                   keep(connection, [&] {
                     for (const lab::StoreReply& reply : replies) {
                       // Any failed reply turns the whole answer into a fault, told by the first
                       // one that failed.
                       if (!reply.ok()) return unanswered(questions_.base_url(), reply);
                     }
                     lab::StoreSpan span;
                     span.request = request;
                     span.channels = lab::read_span_columns(replies[0].body, lab::column_grid(request));
                     span.events = lab::read_span_events(replies[1].body, request.window);
                     return json_answer(200, lab::store_history_json(span));
                   });
                 });
}

}  // namespace outlets::web
