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
  answer.body = std::move(body) + "\n";
  answer.headers.emplace_back("Cache-Control", "no-store");
  return answer;
}

// The store did not answer, or not as a store does: said as the gateway's
// fault, with the store named, so that the page can tell it.
Answer store_fault(const std::string& store, const std::string& why) {
  return json_answer(502, error_json("the store at " + store + " " + why));
}

// The window's edges, each taken once; checked the right way round.
lab::Window window_of(const std::optional<double>& from, const std::optional<double>& to, double now) {
  lab::Window window;
  window.to = to.value_or(now);
  window.from = from.value_or(window.to - default_store_window_seconds);
  if (window.to < window.from) throw BadQuery("to must not be before from");
  return window;
}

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
  if (request.host.empty() || request.file.empty()) throw BadQuery("host and file name the recorder: give both");
  request.window = window_of(from, to, now);
  return request;
}

StoreReview::StoreReview(std::string base_url, std::function<double()> now)
    : reader_(std::make_shared<lab::StoreReader>(std::move(base_url), store_allowed)), now_(std::move(now)) {}

Answer StoreReview::answer(std::string_view path, const QueryArguments& arguments) {
  try {
    if (path == "/recorders") return recorders(arguments);
    return path == "/history.csv" ? csv(arguments) : history(arguments);
  } catch (const BadQuery& bad) {
    return json_answer(400, error_json(bad.what()));
  } catch (const lab::UnreadableAnswer& unreadable) {
    return store_fault(reader_->base_url(), std::string("answered what cannot be read: ") + unreadable.what());
  } catch (const std::exception& odd) {
    // The JSON library's own complaints of a store's answer of the wrong shape.
    return store_fault(reader_->base_url(), std::string("answered what cannot be read: ") + odd.what());
  }
}

Answer StoreReview::recorders(const QueryArguments& arguments) {
  const double now = now_();
  const lab::Window window = parse_recorders_query(arguments, now);
  const lab::StoreReply reply = reader_->get(lab::recorders_path(window));
  if (!reply.ok()) return store_fault(reader_->base_url(), "does not answer: " + reply.error);
  return json_answer(200, lab::recorders_json(reader_->base_url(), window, now, lab::read_recorders(reply.body)));
}

// Made as the client reads it: the store is asked an hour at a time.
Answer StoreReview::csv(const QueryArguments& arguments) {
  const lab::SpanRequest request = parse_store_history_query(arguments, now_(), false);
  Answer answer;
  answer.content_type = "text/csv; charset=utf-8";
  answer.pieces = std::make_shared<StoreCsvDownload>(std::make_unique<lab::StoreCsv>(reader_, request));
  answer.headers.emplace_back("Cache-Control", "no-store");
  answer.headers.emplace_back(
      "Content-Disposition", "attachment; filename=\"" +
                                 csv_file_name(request.host + "_" + request.file, 1, request.window.from, request.window.to) +
                                 "\"");
  return answer;
}

Answer StoreReview::history(const QueryArguments& arguments) {
  lab::StoreSpan span;
  span.request = parse_store_history_query(arguments, now_());
  const lab::StoreReply columns = reader_->get(lab::span_columns_path(span.request));
  if (!columns.ok()) return store_fault(reader_->base_url(), "does not answer: " + columns.error);
  const lab::StoreReply events = reader_->get(lab::span_events_path(span.request));
  if (!events.ok()) return store_fault(reader_->base_url(), "does not answer: " + events.error);
  span.channels = lab::read_span_columns(columns.body, lab::column_grid(span.request));
  span.events = lab::read_span_events(events.body, span.request.window);
  return json_answer(200, lab::store_history_json(span));
}

}  // namespace outlets::web
