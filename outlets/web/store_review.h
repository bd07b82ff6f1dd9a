#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "outlets/lab/store_answers.h"
#include "outlets/web/history_query.h"
#include "outlets/web/request_router.h"
#include "outlets/web/store_questions.h"

namespace outlets::web {

inline constexpr double default_store_window_seconds = 24 * 3600;

// The lab's review, read from the store that the recorders ship to:
// /recorders, every recorder in a window, /history, one recorder's span
// in the shape of a data file's review, and /history.csv, its scans. Host
// and file come from the request: they reach the store only as quoted
// strings in a query that is itself percent-encoded. The store is asked on
// the questions' own thread; the answer is made there from its replies and
// taken on the server's thread once the connection is woken.
class StoreReview {
 public:
  // now: the wall clock in Unix seconds, for the default window and each
  // recorder's state; allowed: how long each question may take.
  StoreReview(std::string base_url, std::function<double()> now, std::chrono::milliseconds allowed);

  // The answer at once when it asks the store nothing first (a query
  // refused; a CSV, whose pieces are asked for as the client reads);
  // else none: the store is asked, and the connection waits until
  // questions() wakes it, when take() gives its answer.
  std::optional<Answer> begin(const void* connection, std::string_view path, const QueryArguments& arguments);
  std::optional<Answer> take(const void* connection);
  // Its request ended: an answer not taken goes, so that no later
  // connection of the same address is given it.
  void forget(const void* connection);
  StoreQuestions& questions() { return questions_; }

 private:
  void ask_recorders(const void* connection, const QueryArguments& arguments);
  void ask_history(const void* connection, const QueryArguments& arguments);
  Answer csv(const QueryArguments& arguments);
  // The answer made of the replies by `make`, kept for the connection.
  void keep(const void* connection, const std::function<Answer()>& make);

  std::function<double()> now_;
  std::mutex made_mutex_;
  std::unordered_map<const void*, Answer> made_;  // under the mutex
  StoreQuestions questions_;
};

// What /recorders asks: the window (default the last day to now).
lab::Window parse_recorders_query(const QueryArguments& arguments, double now);
// What /history asks of the store: host and file (both needed), the span
// (default the last day to now) and, when with_columns, the columns.
lab::SpanRequest parse_store_history_query(const QueryArguments& arguments, double now, bool with_columns = true);

}  // namespace outlets::web
