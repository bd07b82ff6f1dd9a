#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "outlets/lab/store_answers.h"
#include "outlets/lab/store_reader.h"
#include "outlets/web/history_query.h"
#include "outlets/web/request_router.h"

namespace outlets::web {

// How long each question to the store may take (a /history asks two): a
// store that does not answer holds the server no longer, and the page says
// so; a month's columns take a busy store a second or two.
inline constexpr std::chrono::milliseconds store_allowed{10000};

inline constexpr double default_store_window_seconds = 24 * 3600;

// The lab's review, read from the store that the recorders ship to:
// /recorders, every recorder in a window, /history, one recorder's span
// in the shape of a data file's review, and /history.csv, its scans. Host and file come from the
// request: they reach the store only as quoted strings in a query that is
// itself percent-encoded.
class StoreReview {
 public:
  // now: the wall clock in Unix seconds, for the default window and each
  // recorder's state.
  StoreReview(std::string base_url, std::function<double()> now);

  Answer answer(std::string_view path, const QueryArguments& arguments);

 private:
  Answer recorders(const QueryArguments& arguments);
  Answer history(const QueryArguments& arguments);
  Answer csv(const QueryArguments& arguments);

  // Shared with the CSV downloads while they last; used on the server's
  // thread only.
  std::shared_ptr<lab::StoreReader> reader_;
  std::function<double()> now_;
};

// What /recorders asks: the window (default the last day to now).
lab::Window parse_recorders_query(const QueryArguments& arguments, double now);
// What /history asks of the store: host and file (both needed), the span
// (default the last day to now) and, when with_columns, the columns.
lab::SpanRequest parse_store_history_query(const QueryArguments& arguments, double now, bool with_columns = true);

}  // namespace outlets::web
