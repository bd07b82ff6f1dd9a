#pragma once

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace outlets::web {

// A request's query arguments as they came, decoded; a name without a value
// has an empty one.
using QueryArguments = std::vector<std::pair<std::string, std::string>>;

// A query that cannot be answered; what() says why in one line.
struct BadQuery : std::invalid_argument {
  using std::invalid_argument::invalid_argument;
};

inline constexpr int default_columns = 1000;
inline constexpr int most_columns = 4096;

// What /history and /history.csv are asked: the file (from 0), the
// recording (from 1; none: the last), the span in seconds (none: the
// recording's own edge) and, for /history, the columns.
struct HistoryQuery {
  std::size_t file = 0;
  std::optional<std::size_t> recording;
  std::optional<double> from;
  std::optional<double> to;
  int columns = default_columns;
};

// Reads the arguments; throws BadQuery for an unknown or repeated one, a
// value that is not a whole number or a finite one as it should be, columns
// out of 1..4096 or a span given the wrong way round. `columns` is taken
// only when with_columns.
HistoryQuery parse_history_query(const QueryArguments& arguments, bool with_columns);

// One argument's value read as the review reads it: a finite number of
// seconds; a whole number of columns from 1 to 4096.
double seconds_of(const std::string& name, const std::string& text);
int columns_of(const std::string& text);

// A value echoed in an error, kept short and in plain characters.
std::string shown(const std::string& text);

// No arguments at all are taken.
void refuse_arguments(const QueryArguments& arguments);

}  // namespace outlets::web
