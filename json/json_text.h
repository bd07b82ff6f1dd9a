#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace json {

// Builds one JSON value as text: objects and arrays opened and closed in
// order, commas placed by the writer. The text holds no line break, so it
// can stand as one line of JSON Lines or one data line of an event stream.
class JsonText {
 public:
  JsonText& begin_object();
  JsonText& end_object();
  JsonText& begin_array();
  JsonText& end_array();
  JsonText& key(std::string_view name);
  JsonText& string(std::string_view value);
  JsonText& number(std::int64_t value);
  JsonText& number(std::uint64_t value);
  JsonText& number(int value) { return number(static_cast<std::int64_t>(value)); }
  // The shortest text that reads back as the same float; null when not finite.
  JsonText& number(float value);
  JsonText& number(std::optional<float> value);
  // The shortest text that reads back as the same double; null when not finite.
  JsonText& number(double value);
  // A number as the data file writes it, with that many decimals; null
  // when there is none.
  JsonText& decimal(std::optional<float> value, int decimals);
  JsonText& boolean(bool value);
  JsonText& null();

  const std::string& text() const { return text_; }

 private:
  void before_value();

  std::string text_;
  bool first_in_container_ = true;
  bool after_key_ = false;
};

// The shortest decimal text that reads back as the same float.
std::string shortest_decimal(float value);
std::string shortest_decimal(double value);

}  // namespace json
