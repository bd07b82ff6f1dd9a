/*
 * Reads a range query's answer with a SAX parser and never builds a tree. MatrixSax keeps path_,
 * the key each open object or array was opened under, and key_, the key waiting for the next
 * value. It decides from these where each value belongs: labels under "metric", [time, "value"]
 * points under "values", and the top-level status and resultType. When a series object closes, it
 * is handed to the callback and then cleared. read_matrix checks after the parse that the answer
 * was a successful matrix with a result list.
 */
#include "outlets/lab/matrix_reading.h"

#include <cstdlib>
#include <nlohmann/json.hpp>

#include "outlets/lab/store_answers.h"

namespace outlets::lab {
namespace {

using Json = nlohmann::json;

// Where the reader is: the key each open object or array was opened under
// ("" for an element of an array), from the answer's root inwards.
class MatrixSax : public nlohmann::json_sax<Json> {
 public:
  explicit MatrixSax(const std::function<void(const MatrixSeries&)>& each) : each_(each) {}

  bool null() override { return other(); }
  bool boolean(bool) override { return other(); }
  bool number_integer(number_integer_t value) override { return number(static_cast<double>(value)); }
  bool number_unsigned(number_unsigned_t value) override { return number(static_cast<double>(value)); }
  bool number_float(number_float_t value, const string_t&) override { return number(value); }
  bool binary(binary_t&) override { return other(); }

  bool string(string_t& text) override {
    if (in_point()) {
      // The value text must be the second item of a point, after its numeric time; strtod must use
      // the whole text, so "1.5x" and "" are refused.
      if (point_items_ != 1) throw UnreadableAnswer("a sample is not [time, value]");
      char* end = nullptr;
      const double value = std::strtod(text.c_str(), &end);
      if (text.empty() || end != text.c_str() + text.size()) throw UnreadableAnswer("a sample value is not a number");
      series_.points.emplace_back(time_, value);
      ++point_items_;
    } else if (opened_under("metric")) {
      // Inside "metric" each string is a label, stored under the key just read.
      series_.labels[key_] = text;
    } else if (opened_under("") && path_.size() == 1 && key_ == "status") {
      // Only at the root (path of size one) does "status" count.
      success_ = text == "success";
    } else if (opened_under("data") && path_.size() == 2 && key_ == "resultType") {
      matrix_ = text == "matrix";
    }
    return true;
  }

  bool key(string_t& name) override {
    key_ = name;
    return true;
  }
  bool start_object(std::size_t) override { return open(); }
  // The path still includes the closing object here, so size 4 with "result" at index 2 is a
  // series object ending. Its "metric" object ends at size 5 and is not taken as a series.
  bool end_object() override {
    // A series ends: [root, data, result, series].
    if (path_.size() == 4 && path_[2] == "result") {
      each_(series_);
      // The series is cleared right after the callback, so label views and references to it are
      // good only during the callback.
      series_ = {};
    }
    path_.pop_back();
    return true;
  }
  bool start_array(std::size_t) override {
    // Before opening, a path of 5 ending in "values" means a new point array begins, so its item
    // count starts again.
    if (opened_under("values") && path_.size() == 5) point_items_ = 0;
    // The path is [root, data] and the pending key is "result", so the result list has been seen.
    if (path_.size() == 2 && key_ == "result") has_result_ = true;
    return open();
  }
  bool end_array() override {
    // A point must close with exactly its time and its value.
    if (in_point() && point_items_ != 2) throw UnreadableAnswer("a sample is not [time, value]");
    path_.pop_back();
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
    // A syntax error throws instead of returning false, so the caller sees a reason.
    throw UnreadableAnswer("the store's answer is not JSON");
  }

  bool whole() const { return success_ && matrix_ && has_result_; }

 private:
  bool open() {
    path_.push_back(key_);
    key_.clear();
    return true;
  }
  // An array element is opened under "", so opened_under("") also matches the root, which is
  // opened before any key.
  bool opened_under(std::string_view name) const { return !path_.empty() && path_.back() == name; }
  // [root, data, result, series, values, point]
  bool in_point() const { return path_.size() == 6 && path_[4] == "values"; }

  bool number(double value) {
    // Numbers outside a point, such as the vector's own fields, are ignored.
    if (!in_point()) return true;
    // Inside a point, a number may only come first, as the time.
    if (point_items_ != 0) throw UnreadableAnswer("a sample value is not text");
    time_ = value;
    ++point_items_;
    return true;
  }
  bool other() {
    // Null, boolean or binary in a point is refused; elsewhere they are ignored.
    if (in_point()) throw UnreadableAnswer("a sample is not [time, value]");
    return true;
  }

  // A reference to the caller's function; read_matrix keeps that function alive for the whole
  // parse.
  const std::function<void(const MatrixSeries&)>& each_;
  std::vector<std::string> path_;
  std::string key_;
  MatrixSeries series_;
  double time_ = 0.0;
  int point_items_ = 0;
  bool success_ = false;
  bool matrix_ = false;
  bool has_result_ = false;
};

}  // namespace

std::string_view MatrixSeries::label(std::string_view name) const {
  const auto found = labels.find(name);
  // A missing label gives an empty view, the same as a label with empty text.
  return found != labels.end() ? std::string_view(found->second) : std::string_view();
}

void read_matrix(std::string_view answer, const std::function<void(const MatrixSeries&)>& each) {
  MatrixSax reader(each);
  Json::sax_parse(answer, &reader);
  // Series already handed over during the parse stay handed over even when this check throws
  // afterwards.
  if (!reader.whole()) throw UnreadableAnswer("the store did not answer with a matrix");
}

}  // namespace outlets::lab
