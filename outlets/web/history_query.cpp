/*
 * Parses the query arguments of the history requests into a HistoryQuery and throws BadQuery with
 * a one-line reason. Each value must be consumed whole by std::from_chars. Values echoed in
 * messages go through shown, which keeps them short and printable. Ranges are checked after
 * parsing: recording from 1, columns from 1 to most_columns, and to not before from.
 */
#include "outlets/web/history_query.h"

#include <charconv>
#include <cmath>
#include <string_view>

namespace outlets::web {
namespace {

// Refuses an empty value, and any value with text left unread: "12abc" stops at 'a', and " 12"
// fails to parse.
template <typename Number>
Number whole_text_as(const std::string& name, const std::string& text, std::string_view what) {
  Number value{};
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  if (text.empty() || error != std::errc{} || stop != end) {
    throw BadQuery(name + " must be " + std::string(what) + ", not '" + shown(text) + "'");
  }
  return value;
}

std::size_t count_of(const std::string& name, const std::string& text) {
  return whole_text_as<std::size_t>(name, text, "a whole number");
}

}  // namespace

std::string shown(const std::string& text) {
  // Keeps the first 40 characters, turns control bytes and bytes above '~' (negative where char is
  // signed) into '?', and marks a cut with "...".
  std::string plain = text.substr(0, 40);
  for (char& c : plain) {
    if (c < ' ' || c > '~') c = '?';
  }
  return text.size() > plain.size() ? plain + "..." : plain;
}

double seconds_of(const std::string& name, const std::string& text) {
  const double value = whole_text_as<double>(name, text, "a number of seconds");
  // from_chars accepts "inf" and "nan" for a double, so those are refused here.
  if (!std::isfinite(value)) throw BadQuery(name + " must be a finite number of seconds");
  return value;
}

int columns_of(const std::string& text) {
  // Read as long long so that "0", "-3" or "5000" get the range message rather than a parse error.
  const long long value = whole_text_as<long long>("columns", text, "a whole number");
  if (value < 1 || value > most_columns) {
    throw BadQuery("columns must be from 1 to " + std::to_string(most_columns) + ", not " + shown(text));
  }
  return static_cast<int>(value);
}

HistoryQuery parse_history_query(const QueryArguments& arguments, bool with_columns) {
  HistoryQuery query;
  std::vector<std::string> seen;
  for (const auto& [name, value] : arguments) {
    // Repeats are found by scanning the names already seen, so "from=1&from=2" is refused.
    for (const std::string& before : seen) {
      if (before == name) throw BadQuery(name + " is given twice");
    }
    seen.push_back(name);
    if (name == "file") {
      query.file = count_of(name, value);
    } else if (name == "recording") {
      query.recording = count_of(name, value);
      if (*query.recording == 0) throw BadQuery("recording is numbered from 1");
    } else if (name == "from") {
      query.from = seconds_of(name, value);
    } else if (name == "to") {
      query.to = seconds_of(name, value);
    } else if (name == "columns" && with_columns) {
      query.columns = columns_of(value);
    } else {
      throw BadQuery("unknown argument '" + shown(name) + "'");
    }
  }
  // Equal from and to pass, and either bound may be given alone.
  if (query.from && query.to && *query.to < *query.from) throw BadQuery("to must not be before from");
  return query;
}

void refuse_arguments(const QueryArguments& arguments) {
  // Only the first argument is named in the message.
  if (!arguments.empty()) throw BadQuery("unknown argument '" + shown(arguments.front().first) + "'");
}

}  // namespace outlets::web
